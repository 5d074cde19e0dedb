#pragma once

// The command duplicate_project: the editor page of an open local project
// asks for a copy of it. The user picks where the copy goes in a save
// dialog; the project's runtime makes the copy, told the destination through
// a ticket file in the session's workspace and a POST of "api/duplicate"
// carrying the page's `revision` (duplicate_request.hpp); the copy then opens
// in a new launcher window. The shell copies no project files itself.
// Answers null, and null with nothing done when the dialog is cancelled.
//
// Errors: the map's poisoned lock; a caller that is not its window's editor
// ("Local editor required", no dialog); no folder to start the dialog in
// ("Missing source folder"); the dialog's and the path's texts; a
// destination that exists, links followed ("Choose a new name for the
// duplicate."); the ticket's creation or write (the operating system's text,
// which a project closed meanwhile causes, its workspace gone); a destination
// that is not UTF-8 ("Unsupported destination"); the exchange's texts
// (duplicate_request.hpp); no path for the copy ("Invalid family folder", the
// copy stays); and a window that does not open ("The copy was saved at
// <path>. Could not open its window: <why>"). Once made, the ticket is
// deleted and then closed on every way out, on success after the window has
// opened.
//
// Threads: a task. The map is taken with with_lock (no worker waits for it)
// only to copy the project, the runtime's address and the workspace's path;
// the dialog and everything after it run on the blocking pool, holding no
// lock, awaited by the task. Duplications run side by side, each with its
// own dialog, ticket and client.

#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

inline constexpr const char* local_editor_required_text = "Local editor required";
inline constexpr const char* duplicate_exists_text = "Choose a new name for the duplicate.";
inline constexpr const char* unsupported_destination_text = "Unsupported destination";

support::tasks::Task<support::Result<support::Json>> duplicate_project(framework::Webview caller, framework::App app,
                                                                       std::string revision);

}  // namespace project_sessions
