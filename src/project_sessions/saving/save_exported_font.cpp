/*
 * Filters the export name on the task, then moves the format, the filtered name and the bytes into
 * a blocking-pool job that runs export_save_blocking. It answers that job's result.
 */
#include "project_sessions/saving/save_exported_font.hpp"

#include <utility>

#include "project_sessions/saving/export_name_filter.hpp"
#include "project_sessions/saving/export_save_blocking.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<bool>> save_exported_font(framework::App app, std::string format, std::string name,
                                                               std::string bytes) {
  auto save = [app, format = std::move(format), filtered = export_name_filter(name),
               bytes = std::move(bytes)]() mutable {
    // mutable lets the captured bytes be moved on into the save.
    return export_save_blocking(app, format, filtered, std::move(bytes));
  };
  co_return co_await app.runtime().run_blocking(std::move(save));
}

}  // namespace project_sessions
