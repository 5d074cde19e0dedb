#include "project_picker/pick_project.hpp"

#include "project_picker/pick_project_blocking.hpp"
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
  auto run_picker = [app] { return pick_project_blocking(app); };
  CO_TRY_ASSIGN(const PickedPath picked, co_await app.runtime().run_blocking(std::move(run_picker)));
  if (!picked) co_return Json(nullptr);
  co_return path_text(*picked);
}

}  // namespace project_picker
