#include "project_picker/pick_project.hpp"

#include "project_picker/pick_project_task.hpp"
#include "support/text/utf8.hpp"

namespace project_picker {

namespace {

using support::Json;
using support::Result;

// A file name on Linux is bytes; the page can only be given text.
Result<Json> path_text(const std::filesystem::path& path) {
  if (!support::text::is_valid_utf8(path.native())) return support::fail("path contains invalid UTF-8 characters");
  return Json(path.native());
}

}  // namespace

support::tasks::Task<Result<Json>> pick_project(framework::App app) {
  // Named first: GCC 12 loses a closure with non-trivial captures that is
  // built inside a co_await operand.
  auto run_picker = [app] { return pick_project_task(app); };
  auto finished = co_await app.runtime().run_blocking(std::move(run_picker));
  if (!finished) co_return support::fail(finished.error());
  CO_TRY_ASSIGN(const PickedPath picked, std::move(*finished));
  if (!picked) co_return Json(nullptr);
  co_return path_text(*picked);
}

}  // namespace project_picker
