/*
 * Saves a draft snapshot where a save dialog points. The dialog's default name comes from
 * draft_stem. The target's folder is made canonical and refused when it starts with the project
 * path. The bytes then go through the synced atomic save with an unnamed temporary file. The
 * public entry point only passes the system's file calls to the detail version, so tests can pass
 * in calls that fail.
 */
#include "project_sessions/saving/draft_save_blocking.hpp"

#include "framework/dialogs/dialogs.hpp"
#include "project_sessions/saving/chosen_folder.hpp"
#include "project_sessions/saving/fitted_file_name.hpp"
#include "support/files/atomic_save.hpp"
#include "support/files/canonical.hpp"
#include "support/files/path_compare.hpp"
#include "support/files/trailing_separators.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

framework::dialogs::FileDialogOptions save_dialog(const std::filesystem::path& project) {
  framework::dialogs::FileDialogOptions options;
  options.title = "Save project draft";
  options.filters = {{"Vanto draft", {"json"}}};
  options.file_name = fitted_file_name(draft_stem(project), ".vanto-draft.json");
  return options;
}

}  // namespace

std::string draft_stem(const std::filesystem::path& project) {
  const std::filesystem::path named = support::files::without_trailing_separators(project);
  const std::filesystem::path file_name = named.filename();
  // A root or empty path has no file name, and "." or ".." gives no usable stem, so each falls
  // back to "Font".
  if (file_name.empty() || file_name == "." || file_name == "..") return "Font";
  const std::string stem = file_name.stem().native();
  if (!support::text::is_valid_utf8(stem)) return "Font";
  return stem;
}

support::Result<bool> draft_save_blocking(const framework::App& app, const std::filesystem::path& project,
                                          const std::string& snapshot) {
  return detail::draft_save_blocking(app, project, snapshot, support::files::detail::system_file_calls);
}

namespace detail {

support::Result<bool> draft_save_blocking(const framework::App& app, const std::filesystem::path& project,
                                          const std::string& snapshot, const support::files::detail::FileCalls& calls) {
  TRY_ASSIGN(const auto answer, app.dialogs().save_file(save_dialog(project)));
  // A cancelled dialog is not an error: answering false lets the caller tell it apart from a save.
  if (!answer) return false;
  TRY_ASSIGN(const auto target, answer->into_path());
  TRY_ASSIGN(const auto folder, chosen_folder(target));
  TRY_ASSIGN(const auto canonical_folder, support::files::canonical_path(folder));
  if (support::files::path_starts_with(canonical_folder.native(), project.native())) {
    return support::fail(draft_inside_project_text);
  }
  auto saved = support::files::detail::save_replacing(canonical_folder, target, snapshot, {.sync = true},
                                                      support::files::detail::TemporaryFileKind::unnamed, calls);
  // Only the failure's system text reaches the user; the step and temporary path that the save
  // error also carries are dropped here.
  if (!saved) return support::fail(std::move(saved).error().system_text);
  return true;
}

}  // namespace detail

}  // namespace project_sessions
