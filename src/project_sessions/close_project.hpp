#pragma once

// The command close_project: the page of a project web view ("editor-<n>" or
// "cloud-<uid>") closes its project. The project web view is closed, a local
// project's session is taken out of LocalSessionMap, stopped and dropped;
// then the window is destroyed ("close-window") or its launcher page comes
// back and hears what to do next.
//
// `next`: none, one of the five project actions (project_actions.hpp, byte
// for byte), or "close-window". In this order, the first failure answering:
//  1. any other `next`: "Unknown project action";
//  2. the caller's window (the framework's text) and its launcher page, the
//     web view labelled like the window: "Launcher unavailable";
//  3. a cloud caller: its web view closed (the framework's text); no lock;
//     a local caller, with the map locked: the poisoned lock's text; no
//     session under the window's label, or one of another editor: "Active
//     editor view required"; the web view closed (the framework's text: the
//     session stays, its runtime running); the session removed, the relays
//     its page has under way answered 502 (end_editor_relays), the session
//     stopped (stop_local_session: up to 5 seconds, never killed) and
//     dropped, which deletes its workspace; then the map released;
//  4. "close-window": the window destroyed, no further close request (the
//     framework's text);
//  5. otherwise the window titled with the product name (product_name; a
//     failure ignored); the launcher page shown (the framework's text); made
//     the menu source; focused (the framework's text); and the event
//     project-closed dispatched in it (project_closed_script; the framework's
//     text).
// Answers null.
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
