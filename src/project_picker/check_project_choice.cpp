#include "project_picker/check_project_choice.hpp"

#include <system_error>

#include "support/files/extension.hpp"

namespace project_picker {

namespace {

namespace fs = std::filesystem;

constexpr const char* not_a_project = "Choose a UFO, a Designspace, or its project folder.";
constexpr const char* no_designspace =
    "This folder contains no Designspace. Choose a UFO or the folder containing the .designspace file.";

// Links followed; a path that cannot be examined is neither folder nor file.
fs::file_type type_of(const fs::path& path) {
  std::error_code error;
  return fs::status(path, error).type();
}

bool is_designspace_file(const fs::path& path) {
  return support::files::has_extension(path, "designspace") && type_of(path) == fs::file_type::regular;
}

// Listing order is kept: it is the order the user's file system shows, and
// the choice among several is the user's, made in the next dialog.
support::Result<std::vector<fs::path>> designspaces_in(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  if (error) return support::fail(error.message());
  std::vector<fs::path> found;
  while (entry != fs::directory_iterator()) {
    if (is_designspace_file(entry->path())) found.push_back(entry->path());
    entry.increment(error);
    if (error) return support::fail(error.message());
  }
  if (found.empty()) return support::fail(no_designspace);
  return found;
}

}  // namespace

support::Result<std::vector<fs::path>> check_project_choice(const fs::path& picked) {
  const fs::file_type type = type_of(picked);
  if (type == fs::file_type::directory && support::files::has_extension(picked, "ufo")) return std::vector{picked};
  if (type == fs::file_type::regular && support::files::has_extension(picked, "designspace")) {
    return std::vector{picked};
  }
  if (type == fs::file_type::directory) return designspaces_in(picked);
  return support::fail(not_a_project);
}

}  // namespace project_picker
