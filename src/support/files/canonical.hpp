#pragma once

#include <filesystem>

#include "support/result.hpp"

namespace support::files {

// The absolute path with every symbolic link, "." and ".." resolved; the
// path must exist. The error is the operating system's text ("Invalid
// argument" for a path holding a NUL byte). Blocks on the file system.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace support::files
