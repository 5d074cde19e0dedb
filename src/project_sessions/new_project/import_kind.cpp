/*
 * Finds the runtime's executable, runs one inspection of the font file as a blocking-pool job, and
 * answers the kind it reports as a JSON string.
 */
#include "project_sessions/new_project/import_kind.hpp"

#include <filesystem>
#include <utility>

#include "project_sessions/new_project/import_kind_run.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> import_kind(framework::App app, std::string source) {
  CO_TRY_ASSIGN(std::filesystem::path runtime, local_runtime_path(app));
  // The job owns both the path and the source, so it needs nothing from this coroutine's frame
  // while the pool runs it.
  auto inspect = [runtime = std::move(runtime), source = std::move(source)] {
    return import_kind_run(runtime, source);
  };
  CO_TRY_ASSIGN(std::string kind, co_await app.runtime().run_blocking(std::move(inspect)));
  co_return support::Json(std::move(kind));
}

}  // namespace project_sessions
