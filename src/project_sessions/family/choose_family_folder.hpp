#pragma once

// The command choose_family_folder: the editor page of an open local project
// asks for the folder its project is to be saved into as a family
// (family_folder_task says what is asked and recorded).
//
// In this order, the first failure answering:
//  1. the map's poisoned lock: its text;
//  2. a caller that is not the editor of its window's session
//     (session_for_editor): "Active editor required", no dialog shown;
//  3. under the lock still: the family file's path (the workspace's
//     "family") and the suggested name (suggested_family_name of the
//     session's project) are copied out; the lock is released;
//  4. family_folder_task on the blocking pool: true, false, its error text,
//     or the text of a job that did not complete.
// The session is never changed.
//
// Threads: a task. The map is taken with with_lock (no worker waits for it:
// an open may hold it for 45 seconds); the dialog and the write run on the
// blocking pool with no lock held, so every other command, those of the same
// session included, runs while the dialog is open.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> choose_family_folder(framework::Webview caller,
                                                                          framework::App app);

}  // namespace project_sessions
