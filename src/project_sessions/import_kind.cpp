/*
 * Answers a launcher page's import_kind command. It checks the caller, finds the local runtime,
 * runs import_inspect_task through run_blocking, and returns the reported kind as a JSON string.
 */
#include "project_sessions/import_kind.hpp"

#include <filesystem>
#include <utility>

#include "project_sessions/import_inspect_task.hpp"
#include "project_sessions/launcher_required.hpp"
#include "project_sessions/local_runtime_path.hpp"
#include "project_windows/labels.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> import_kind(framework::Webview caller, framework::App app,
                                                                 std::string source) {
  // Only launcher pages may ask; the runtime is not looked up for anyone else.
  if (!project_windows::is_launcher_label(caller.label())) co_return support::fail(launcher_required_text);
  CO_TRY_ASSIGN(std::filesystem::path runtime, local_runtime_path(app));
  // Named first: GCC 12 loses a closure with non-trivial captures that is
  // built inside a co_await operand.
  auto inspect = [runtime = std::move(runtime), source = std::move(source)] {
    return import_inspect_task(runtime, source);
  };
  auto finished = co_await app.runtime().run_blocking(std::move(inspect));
  // There are two layers of failure. The outer one is the blocking run itself, the inner one
  // import_inspect_task's own result, and each is passed on as its text.
  if (!finished) co_return support::fail(finished.error());
  CO_TRY_ASSIGN(std::string kind, std::move(*finished));
  co_return support::Json(std::move(kind));
}

}  // namespace project_sessions
