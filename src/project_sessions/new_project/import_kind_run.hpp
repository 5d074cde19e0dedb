#pragma once

// The inspection run of a font file before it is imported: the local runtime,
// started with exactly "--inspect-import" and the file's path (one argument,
// unchanged), reads /dev/null as its input and inherits the shell's
// environment and working folder. Its verdict is its standard output, decoded
// lossily as UTF-8 and trimmed of Unicode white space at both ends: "single"
// or "family", with exit code 0.
//
// BLOCKING, for the blocking pool: it waits, with no time limit, until the
// runtime has ended and both its output pipes are read to their end.
// Answers the kind, or:
// - the operating system's text when the runtime cannot be started (a
//   missing executable included) or its output cannot be read;
// - unreadable_font_text for any other exit code or output, and for standard
//   output longer than inspection_output_limit: its first bytes are kept and
//   the rest is read and dropped, so a runtime gone wild cannot make the
//   shell hold its whole output. Standard error is read and never kept.

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* unreadable_font_text = "Could not read the selected font.";
// Far beyond any verdict with white space around it.
inline constexpr std::size_t inspection_output_limit = 1024 * 1024;

// "single" or "family".
support::Result<std::string> import_kind_run(const std::filesystem::path& runtime, const std::string& source);

}  // namespace project_sessions
