#include "support/files/canonical.hpp"

#include <cerrno>
#include <string>
#include <system_error>

namespace support::files {

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  // The system reads a path up to its first NUL byte, so such a path would
  // resolve to a shorter one; it names nothing.
  if (path.native().find('\0') != std::string::npos)
    return fail(std::error_code(EINVAL, std::system_category()).message());
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return fail(error.message());
  return resolved;
}

}  // namespace support::files
