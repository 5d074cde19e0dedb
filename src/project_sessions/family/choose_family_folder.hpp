#pragma once

// The command choose_family_folder: the editor page of an open local project
// asks for the folder its project is to be saved into as a family
// (family_folder_blocking says what is asked and recorded). Answers true
// (chosen and recorded) or false (cancelled). The session is never changed.
//
// Errors: the map's poisoned lock; a caller that is not the editor of its
// window's session (active_editor_required_text), with no dialog shown;
// family_folder_blocking's texts, or the task runtime's for a job that did
// not complete.
//
// Threads: a task. The map is taken with with_lock (no worker waits for it:
// an open may hold it for 45 seconds) only to copy out the family file's
// path and the suggested name; the dialog and the write run on the blocking
// pool with no lock held, so every other command, those of the same session
// included, runs while the dialog is open.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> choose_family_folder(framework::Webview caller,
                                                                          framework::App app);

}  // namespace project_sessions
