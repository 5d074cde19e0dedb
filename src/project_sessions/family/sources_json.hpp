#pragma once

// The masters of an open family, as its runtime lists them in the file
// sources.json of the session's workspace folder: one JSON object whose
// member names are the masters' keys (the names the runtime and the editor
// page know them by) and whose values are their paths. The file's order is
// kept: opening a project picks the first entry that matches.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* sources_file_name = "sources.json";

// The runtime writes a few paths (a thousand masters fit many times over);
// a larger file is no list of masters, and refusing it by its size, before
// reading, keeps a broken runtime from filling the shell's memory.
inline constexpr std::size_t max_sources_file_size = 1024 * 1024;

struct SourceEntry {
  std::string key;
  std::filesystem::path path;

  bool operator==(const SourceEntry&) const = default;
};

using Sources = std::vector<SourceEntry>;

// The entries of <folder>/sources.json, in the file's order. No masters when
// the file or the folder does not exist. Errors: the operating system's text
// for any other read failure; "not a regular file" for a FIFO, a device or a
// folder (a FIFO is not waited for); "sources.json is larger than 1048576
// bytes"; "stream did not contain valid UTF-8"; the JSON reader's texts as
// parse_sources_json gives them. Blocks on the file system.
support::Result<Sources> read_sources_json(const std::filesystem::path& folder);

// The entries of a sources.json text. Every fault reads "<message> at line
// <l> column <c>" (bytes counted from 1): broken syntax and trailing
// characters as the JSON reader words them, and, in a text that is
// otherwise valid JSON, the first value in the text of a wrong type, at its
// first character: "invalid type: sequence, expected a map",
// "invalid type: integer `1`, expected a string". A member named twice
// keeps its first place and its last value.
support::Result<Sources> parse_sources_json(std::string_view text);

}  // namespace project_sessions
