#include "project_sessions/saving/save_exported_font.hpp"

#include <utility>

#include "project_sessions/saving/export_name_filter.hpp"
#include "project_sessions/saving/export_save_task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<bool>> save_exported_font(framework::App app, std::string format,
                                                              std::string name, std::string bytes) {
  // Named first: GCC 12 loses a closure with non-trivial captures that is
  // built inside a co_await operand.
  auto save = [app, format = std::move(format), filtered = export_name_filter(name),
               bytes = std::move(bytes)]() mutable { return export_save_task(app, format, filtered, std::move(bytes)); };
  auto saved = co_await app.runtime().run_blocking(std::move(save));
  if (!saved) co_return support::fail(std::move(saved).error());
  co_return std::move(*saved);
}

}  // namespace project_sessions
