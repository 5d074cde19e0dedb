#pragma once

// The command close_project: the page of a project web view ("editor-<n>" or
// "cloud-<uid>") closes its project. The project web view is closed; a local
// project's session is taken out of LocalSessionMap, the relays its page has
// under way are answered 502, and it is stopped (up to 5 seconds, never
// killed) and dropped, which deletes its workspace. Then the window is
// destroyed ("close-window"), or its launcher page comes back, titled with
// the product name, shown, made the menu source and focused, and hears
// `next` through the event project-closed (project_closed_script).
//
// `next`: none, one of the five project actions (project_actions.hpp, byte
// for byte), or "close-window". Errors: any other `next`
// (unknown_project_action_text), before anything is done; no window or no
// launcher page in it (the framework's text, launcher_unavailable_text); the
// map's poisoned lock; a local caller that is not its window's session's
// editor (active_editor_view_required_text); the framework's texts of the
// web view's close (the session then stays, its runtime running) and of the
// window steps after it (the title's failure is ignored). Answers null.
//
// Threads: a task. The local road's locked steps (the lookup, the web view's
// close, the removal, the stop and the drop) are one blocking-pool job,
// awaited, so no worker waits for the map or under it; the web view's close
// waits for the UI thread there, which the UI thread carries out even while
// it waits for the map itself (lock_serving_ui). The web view is gone when
// the answer arrives. The window steps go through the framework's handles.

#include <optional>
#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

inline constexpr const char* close_window_next = "close-window";
inline constexpr const char* unknown_project_action_text = "Unknown project action";
inline constexpr const char* launcher_unavailable_text = "Launcher unavailable";
inline constexpr const char* active_editor_view_required_text = "Active editor view required";

// `window` is the caller's window as the dispatcher found it when the call
// arrived (or the framework's text): a second call from the same page then
// still knows where it came from once the first has closed that page, and
// finds the project gone ("Active editor view required").
support::tasks::Task<support::Result<support::Json>> close_project(framework::Webview caller,
                                                                   support::Result<framework::Window> window,
                                                                   framework::App app, std::optional<std::string> next);

// window.dispatchEvent(new CustomEvent('project-closed',{detail:<next>})),
// `next` as compact JSON: null, or a string with its text beyond ASCII as it is.
std::string project_closed_script(const std::optional<std::string>& next);

}  // namespace project_sessions
