/*
 * Walks the page folder recursively, reads every regular file and keys it by its path relative to
 * the folder, with forward slashes and a leading slash, e.g. css/site.css becomes /css/site.css.
 * The result is sorted by key in byte order.
 */
#include "configuration/generator/page_folder.hpp"

#include <algorithm>
#include <system_error>

#include "support/files/read_file.hpp"

namespace configuration::generator {

support::Result<std::vector<PageFile>> read_page_folder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return support::fail("the page folder " + folder.string() + " is not a folder");
  }
  std::vector<PageFile> files;
  std::filesystem::recursive_directory_iterator walk(folder, error);
  // A failure to open or advance the walk ends the loop and is reported once below, while a failed
  // read returns at once.
  for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    if (!walk->is_regular_file(error)) continue;
    TRY_ASSIGN(auto bytes, support::files::read_file(walk->path()));
    files.push_back({"/" + walk->path().lexically_relative(folder).generic_string(), std::move(bytes)});
  }
  if (error) return support::fail("could not list the page folder " + folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end(), [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace configuration::generator
