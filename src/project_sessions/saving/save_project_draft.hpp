#pragma once

// The command save_project_draft: the editor page of an open local project
// saves `snapshot` (written as its UTF-8 bytes, unchanged) as a draft where
// the user chooses (draft_save_task).
//
// In this order, the first failure answering: the map locked (the poisoned
// lock's text); the caller the editor web view of its window's session,
// else "Active editor required"; the session's project path copied and the
// map released; then draft_save_task on the blocking pool, its text, or the
// task runtime's text for a task that failed. Answers true (written) or
// false (cancelled).
//
// Threads: a task. The map is taken with with_lock (no worker waits for it,
// even while an open holds it for its runtime's announce) for the lookup
// only; the dialog and the file work run on the blocking pool with nothing
// locked, so the project may close while the dialog is open.

#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> save_project_draft(framework::Webview caller,
                                                                        framework::App app, std::string snapshot);

}  // namespace project_sessions
