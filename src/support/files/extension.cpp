/*
 * Takes the text after the last dot of a path's final component and compares it to a wanted one,
 * ignoring ASCII letter case.
 */
#include "support/files/extension.hpp"

#include "support/text/ascii.hpp"

namespace support::files {

std::optional<std::string> extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // Without this check, rfind would find the dot at index 1 and give ".." an empty extension.
  if (name == "..") return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool has_extension(const std::filesystem::path& path, std::string_view ext) {
  const auto found = extension(path);
  return found && support::text::equals_ignoring_ascii_case(*found, ext);
}

}  // namespace support::files
