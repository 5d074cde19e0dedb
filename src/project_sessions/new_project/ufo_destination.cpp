#include "project_sessions/new_project/ufo_destination.hpp"

#include <sys/stat.h>

#include "project_sessions/file_metadata.hpp"
#include "support/files/canonical.hpp"
#include "support/files/extension.hpp"
#include "support/files/trailing_separators.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;

support::Result<fs::path> ufo_to_create(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return support::fail(no_parent_folder_text);
  TRY_ASSIGN(fs::path folder, support::files::canonical_path(parent));
  const fs::path name = path.filename();
  if (name.empty()) return support::fail(invalid_ufo_name_text);
  return folder / name;
}

}  // namespace

support::Result<fs::path> check_ufo_destination(const std::string& project) {
  // A trailing separator does not change which folder the user chose.
  const fs::path path = support::files::without_trailing_separators(project);
  if (!path.is_absolute()) return support::fail(absolute_ufo_path_text);
  const auto metadata = followed_metadata(path);
  if (metadata && S_ISREG(metadata->st_mode) && support::files::has_extension(path, "designspace"))
    return support::files::canonical_path(path);
  if (!support::files::has_extension(path, "ufo")) return support::fail(absolute_ufo_path_text);
  // Whatever keeps the query from succeeding, a broken link included, leaves
  // the place free for a new UFO.
  if (!metadata) return ufo_to_create(path);
  if (S_ISDIR(metadata->st_mode)) return support::files::canonical_path(path);
  return support::fail(file_at_ufo_path_text);
}

}  // namespace project_sessions
