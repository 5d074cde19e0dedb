#pragma once

// Putting a project web view into the launcher window that asked for it.
//
// The project web view becomes a child of the caller's window at (0, 0) with
// the window's inner size (the description should ask for auto-resize, so
// that it keeps covering the window), the window's menu source, and the
// focused web view of the focused window; the caller (the launcher page)
// stays in the window, hidden.
//
// Steps, in order: the caller's window; its inner size; the child added
// there; the child made the menu source; the caller hidden; the window
// focused; the child focused. A failure before the child exists changes
// nothing. A failure of one of the last three steps is rolled back: the child
// is closed (the framework forgets its label), the caller shown again and
// made the menu source again, the errors of those steps being dropped. The
// error returned is always the framework's text for the step that failed.
//
// It does not check that the window holds no project yet: callers refuse a
// second project first. Takes no lock of its own besides the menu lock inside
// set_menu_source. Meant for command tasks: every step goes through the
// framework's handles, which wait for the UI thread.

#include "framework/app.hpp"

namespace project_windows {

support::Status attach_project_webview(const framework::App& app, const framework::Webview& caller,
                                       framework::WebviewConfig description);

}  // namespace project_windows
