#pragma once

// Reading a whole file into memory. Blocks on the file system.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/result.hpp"

namespace support::files {

// The file's bytes, or the error code, for callers that treat some errors
// (a missing file, typically) differently from others.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

// The file's bytes, or the operating system's error text.
Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace support::files
