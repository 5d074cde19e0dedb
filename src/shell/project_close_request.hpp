#pragma once

// A close request of a window that shows a project web view ("editor-<n>" or
// "cloud-<uid>"). The run-event handler refuses the close; this asks the
// project's page to close its project (the DOM event project-close, which
// the page answers with close_project and "close-window"), unless the page
// cannot answer. No page can when its web view has no loaded page: none has
// loaded yet, its scheme answered it with an error (a bare status page hears
// nothing; for an editor, a runtime that ended first or answered an error),
// or the page is gone, its web process having ended (left blank after
// repeated crashes, or while it is loaded again). A local project's page
// cannot either when its runtime has ended since. Then the project is closed
// here as close_project with "close-window" closes it, so a window never
// becomes impossible to close.
//
// UI thread. It never waits for LocalSessionMap (an open holds it for up to
// 45 seconds while it waits for the UI thread): the map is only tried, and a
// map held elsewhere or poisoned counts as a runtime still running. The
// close itself is a task, as the page's call would be.

#include "framework/app.hpp"

namespace shell {

inline constexpr const char* project_close_script =
    "window.dispatchEvent(new CustomEvent('project-close',{detail:'close-window'}))";

// `project`: the project web view found in the window whose close was
// refused. An error of the script is dropped: the close stays refused.
void close_project_of_window(const framework::App& app, const framework::Webview& project);

}  // namespace shell
