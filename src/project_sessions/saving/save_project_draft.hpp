#pragma once

// The command save_project_draft: the editor page of an open local project
// saves `snapshot` (written as its UTF-8 bytes, unchanged) as a draft where
// the user chooses (draft_save_blocking). Answers true (written) or false
// (cancelled).
//
// Errors: the map's poisoned lock; a caller that is not the editor web view
// of its window's session (active_editor_required_text);
// draft_save_blocking's texts, or the task runtime's for a task that failed.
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

support::tasks::Task<support::Result<support::Json>> save_project_draft(framework::Webview caller, framework::App app,
                                                                        std::string snapshot);

}  // namespace project_sessions
