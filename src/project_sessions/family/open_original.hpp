#pragma once

// The command open_original: once a project has been adopted as a family
// (remember_family), its editor page opens the project it was until then,
// the session's `original`, again, in a further launcher window, whose
// launcher page opens it through open_project. The caller's window, editor
// and session stay as they are; `original` is copied, never cleared, so the
// command can be repeated. Answers null.
//
// Errors: the map's poisoned lock; no session in the caller's window, a
// caller that is not its editor, or no `original`
// (original_unavailable_text); open_launcher_window's text unchanged (a
// window built before its focus failed stays open).
//
// Threads: a task. The map is taken with with_lock (no worker waits for it)
// and only for the lookup and the copy; the window is built after, through
// the framework's handles.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

inline constexpr const char* original_unavailable_text = "Original UFO unavailable.";

support::tasks::Task<support::Result<support::Json>> open_original(framework::Webview caller, framework::App app);

}  // namespace project_sessions
