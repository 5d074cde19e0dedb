#pragma once

// Keeping each window's bar in step with the web view that drives it.
//
// All windows share the two bar objects, so an item's state is the same in
// every window showing its bar: only the focused window's wishes count, and
// the bar is re-applied whenever a window gains focus, gets a new driving
// web view, or hears from the web view that drives it.
//
// These may be called from any thread; the menu work itself is carried to
// the UI thread and the caller waits for it.

#include <string>
#include <vector>

#include "framework/app.hpp"

namespace project_menu {

// Records `webview` as the window's menu source and, when that window is
// focused, re-applies its bar before returning. A missing window or a failed
// focus query is ignored.
void set_menu_source(const framework::App& app, const framework::Label& window, const framework::Label& webview);

// Sets the items of the bar of the window's menu source to what that source
// last reported (nothing reported: all disabled and unchecked), then gives
// the window that bar unless it shows it already. Changes only items whose
// state differs. Does nothing before install_menus. Failures are dropped: a
// failing item ends the item pass, the window step still runs.
void apply_window_menu(const framework::App& app, const framework::Label& window);

// Drops what was kept for a window that is gone: its source entry, that
// source's report and the report of the window's own launcher page.
void forget_window_menu(const framework::App& app, const framework::Label& window);

// The page command: stores the calling web view's report and re-applies when
// that web view drives a focused window. Answers "Unknown menu source" for a
// caller that is not a launcher, editor or cloud web view, and the poisoned
// lock's text; nothing changes then. Runs on the UI thread.
framework::Status update_menu(const framework::Webview& caller, const framework::App& app,
                              std::vector<std::string> enabled, std::vector<std::string> checked);

}  // namespace project_menu
