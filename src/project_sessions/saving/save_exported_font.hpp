#pragma once

// save_exported_font: the one step through which both editors, local and
// cloud, hand the user an exported font they have downloaded: `name` through
// export_name_filter, then export_save_blocking on the blocking pool, awaited
// without holding a worker. Answers the task's own answer (true saved, false
// cancelled, or its error text), or the task runtime's text when the task
// did not complete.
//
// The caller has checked `format` and holds no lock: the dialog stays open
// as long as the user leaves it.

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "support/result.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<bool>> save_exported_font(framework::App app, std::string format, std::string name,
                                                               std::string bytes);

}  // namespace project_sessions
