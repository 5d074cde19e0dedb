#pragma once

// The command duplicate_project: the editor page of an open local project
// asks for a copy of it. The user picks where the copy goes in a save
// dialog; the project's runtime makes the copy, told the destination through
// a ticket file in the session's workspace and a POST of "api/duplicate"
// carrying the page's `revision` (duplicate_request.hpp); the copy then opens
// in a new launcher window. The shell copies no project files itself.
//
// In this order, the first failure answering:
//  1. the map taken: the poisoned lock's text; a caller that is not its
//     window's editor: "Local editor required" (no dialog). The project, the
//     runtime's address and the workspace's path are copied out and the map
//     released: nothing later holds it or touches the session;
//  2. the dialog's folder (duplicate_destination.hpp): "Missing source folder";
//  3. the save dialog: the framework's text; cancelled: null, nothing done;
//     an answer that is no local path: its text;
//  4. a destination that exists (links followed; a failed query counts as
//     free): "Choose a new name for the duplicate." (no ticket);
//  5. the ticket created in the workspace: the operating system's text (a
//     project closed meanwhile took its workspace with it);
//  6. a destination that is not UTF-8: "Unsupported destination"; the
//     ticket written with its bytes: the write error's text;
//  7. the exchange with the runtime (duplicate_request.hpp);
//  8. the copy's path: "Invalid family folder" (the copy stays);
//  9. a launcher window opened on it (open_launcher_window): a failure
//     answers "The copy was saved at <path>. Could not open its window:
//     <why>".
// Answers null. From step 5 on, every way out deletes the ticket and then
// closes it; on success after the window has opened.
//
// Threads: a task. The map is taken with with_lock (no worker waits for
// it); the dialog and everything from step 4 on run on the blocking pool,
// holding no lock, awaited by the task. Duplications run side by side, each
// with its own dialog, ticket and client.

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
