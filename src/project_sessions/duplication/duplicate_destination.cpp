#include "project_sessions/duplication/duplicate_destination.hpp"

#include <string_view>

#include "project_sessions/saving/fitted_file_name.hpp"
#include "support/files/extension.hpp"
#include "support/files/trailing_separators.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

constexpr const char* fallback_stem = "Font";
constexpr std::string_view designspace_suffix = ".designspace";

// The last component that names an entry: "." components are passed over
// ("/a/b/." names b); a path ending in ".." or made of the root alone names
// none.
std::optional<std::string> last_name(const std::filesystem::path& path) {
  const std::filesystem::path components = path;
  for (auto at = components.end(); at != components.begin();) {
    --at;
    const std::string part = at->native();
    if (part.empty() || part == ".") continue;
    if (part == ".." || *at == components.root_directory()) return std::nullopt;
    return part;
  }
  return std::nullopt;
}

std::optional<std::string> stem_of(const std::filesystem::path& project) {
  auto name = last_name(project);
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name->substr(0, dot);
}

// The folder that holds `path`: none for the root and for a single relative
// component, which name no folder of their own.
std::optional<std::filesystem::path> holding_folder(const std::filesystem::path& path) {
  const std::filesystem::path trimmed = support::files::without_trailing_separators(path);
  if (!trimmed.has_relative_path()) return std::nullopt;
  std::filesystem::path parent = trimmed.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace

bool is_family_project(const std::filesystem::path& project) {
  return support::files::has_extension(support::files::without_trailing_separators(project), "designspace");
}

std::string duplicate_file_name(const std::filesystem::path& project) {
  auto stem = stem_of(project);
  const std::string shown = stem && support::text::is_valid_utf8(*stem) ? *stem : fallback_stem;
  if (!is_family_project(project)) return fitted_file_name(shown, " Copy.ufo");
  // The folder's name becomes its Designspace file's: that name must fit too.
  return fitted_file_name(shown, " Copy", file_name_limit - designspace_suffix.size());
}

support::Result<std::filesystem::path> duplicate_start_folder(const std::filesystem::path& project) {
  auto folder = holding_folder(project);
  if (!folder) return support::fail(missing_source_folder_text);
  if (is_family_project(project)) {
    if (auto above = holding_folder(*folder)) return *above;
  }
  return *folder;
}

framework::dialogs::FileDialogOptions duplicate_dialog(const std::filesystem::path& start_folder,
                                                       std::string file_name) {
  return {.kind = framework::dialogs::FileDialogKind::save_file,
          .title = "Duplicate Project",
          .filters = {},
          .directory = start_folder,
          .file_name = std::move(file_name),
          .parent = std::nullopt};
}

support::Result<std::filesystem::path> duplicate_project_path(const std::filesystem::path& destination, bool family) {
  if (!family) return destination;
  auto name = last_name(destination);
  if (!name || !support::text::is_valid_utf8(*name)) return support::fail(invalid_family_folder_text);
  return destination / (*name + std::string(designspace_suffix));
}

}  // namespace project_sessions
