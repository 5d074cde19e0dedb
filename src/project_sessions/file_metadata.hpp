#pragma once

// One metadata query of a path, its bytes passed to the system unchanged
// (nothing made absolute, nothing resolved beyond what the call itself does;
// link_metadata alone drops trailing separators).
// A path holding a NUL byte names nothing the system could look up, so it
// fails with EINVAL instead of silently querying the shorter path before the
// NUL. Blocks on the file system.

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <system_error>

namespace project_sessions {

// lstat: a link at the end of the path is described, not followed, also when
// the path ends in separators ("Link.ufo/" is the link Link.ufo; the root
// stays the root).
std::expected<struct stat, std::error_code> link_metadata(const std::filesystem::path& path);

// stat: links are followed.
std::expected<struct stat, std::error_code> followed_metadata(const std::filesystem::path& path);

}  // namespace project_sessions
