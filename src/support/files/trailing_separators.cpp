/*
 * Climbs to the parent path while the last component is empty, stopping at a root.
 */
#include "support/files/trailing_separators.hpp"

namespace support::files {

std::filesystem::path without_trailing_separators(std::filesystem::path path) {
  while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return path;
}

}  // namespace support::files
