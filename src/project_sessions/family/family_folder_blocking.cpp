/*
 * Builds the folder name the family dialog suggests, and runs that dialog. It checks the chosen
 * path, then stores it as the family file's whole content with an atomic replacing save.
 */
#include "project_sessions/family/family_folder_blocking.hpp"

#include <string_view>
#include <utility>

#include "framework/dialogs/dialogs.hpp"
#include "project_sessions/family/path_names.hpp"
#include "project_sessions/file_metadata.hpp"
#include "support/files/atomic_save.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace fs = std::filesystem;

std::string suggested_family_name(const fs::path& project) {
  std::string_view name = last_path_name(project.native());
  const auto dot = name.rfind('.');
  // Cuts at the last dot: "a.b.ufo" finds it at 3 and keeps "a.b". A dot at 0 (".hidden") leaves
  // the name whole.
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return support::text::decode_lossy(name);
}

support::Result<bool> family_folder_blocking(framework::App app, std::string suggested_name, fs::path family_file) {
  framework::dialogs::FileDialogOptions options;
  options.title = family_folder_title;
  options.file_name = std::move(suggested_name);
  TRY_ASSIGN(auto chosen, framework::dialogs::Dialogs(std::move(app)).save_file(std::move(options)));
  // A cancelled dialog gives an empty choice; it answers false and never touches the family file.
  if (!chosen) return false;
  TRY_ASSIGN(const fs::path folder, chosen->into_path());

  // Any metadata answer, even for a folder, means something already sits there. A failed stat lets
  // the path through.
  if (followed_metadata(folder)) return support::fail(choose_new_family_folder_text);
  if (!support::text::is_valid_utf8(folder.native())) return support::fail(invalid_folder_name_text);

  auto saved = support::files::save_replacing(family_file.parent_path(), family_file, folder.native(), {});
  if (!saved) return support::fail(std::move(saved).error().system_text);
  return true;
}

}  // namespace project_sessions
