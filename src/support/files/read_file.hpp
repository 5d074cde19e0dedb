#pragma once

// Reading a whole file into memory. Blocks on the file system.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "support/result.hpp"

namespace support::files {

inline constexpr const char* not_regular_file_text = "not a regular file";

// The file's bytes, or the error code, for callers that treat some errors
// (a missing file, typically) differently from others.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

// The file's bytes, or the operating system's error text.
Result<std::string> read_file(const std::filesystem::path& path);

// The bytes of a regular file (a link to one is followed) of at most `limit`
// bytes, for files anyone may have replaced: a FIFO is opened without
// waiting for a writer and, like a device, a folder or a socket, refused
// with `not_regular_file_text`; a larger file, even one that grows while it
// is read, is refused with "larger than <limit> bytes" after at most
// `limit` + 1 bytes were read. Other failures give the operating system's
// error text.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// read_regular_file for a file that may rightly be absent: none when nothing
// exists at the path or a folder on the way to it is missing (ENOENT).
Result<std::optional<std::string>> read_regular_file_if_present(const std::filesystem::path& path, std::size_t limit);

// The refusal of a file larger than `limit`: "larger than <limit> bytes".
std::string larger_than_text(std::size_t limit);

}  // namespace support::files
