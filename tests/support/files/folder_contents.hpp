/*
 * Small file helpers for the save tests: list a folder's entry names, and write or read a file's
 * whole content as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace support::files::test_helpers {

// Lists one level only, by final name alone; directory_iterator never yields "." or "..".
inline std::set<std::string> entry_names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps the bytes as given; an existing file is truncated first.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to end of file; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace support::files::test_helpers
