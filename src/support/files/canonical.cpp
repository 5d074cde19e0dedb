#include "support/files/canonical.hpp"

#include <system_error>

namespace support::files {

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return fail(error.message());
  return resolved;
}

}  // namespace support::files
