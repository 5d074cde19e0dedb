#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace support::files {

// The text after the last "." of the path's final component (as
// std::filesystem::path::filename gives it; a path ending in a separator has
// an empty one). No extension for a component without ".", for one whose
// only "." is its first character (".ufo") and for "..". "a." has the empty
// extension.
std::optional<std::string> extension(const std::filesystem::path& path);

// Whether the extension is `ext`, ignoring the case of ASCII letters only:
// "Book.UFO" has "ufo", but non-ASCII letters must match exactly.
bool has_extension(const std::filesystem::path& path, std::string_view ext);

}  // namespace support::files
