#pragma once

// Thread body: reads a starting runtime's standard output.
//
// The first line (up to the first line feed, or to the end of the stream)
// goes to the launch as soon as it is complete, with its line feed removed
// and then a carriage return before it. It must be UTF-8. In its place the
// launch gets:
//   "The local process exited before reporting its address." when the
//     stream ends before its first byte;
//   "stream did not contain valid UTF-8" when the line is not UTF-8;
//   the read error's own text when reading fails.
// A first line is kept up to `first_line_limit` bytes: one that runs on past
// that is sent cut there (an incomplete character at the cut dropped), at
// once, so a runtime printing without end can neither fill the shell's
// memory nor hold the launch until its wait runs out.
//
// Afterwards everything the runtime writes is read and dropped until the
// stream ends, so that a runtime that keeps printing never blocks on a full
// pipe. A read error ends that too: a pipe that fails once fails again, and
// retrying it would only spin. The pipe closes when the body returns.
//
// BLOCKING until the runtime closes its standard output (it ends, at the
// latest): run it on a thread of its own.

#include <cstddef>
#include <string_view>

#include "project_sessions/runtime/announce_channel.hpp"
#include "support/process/pipe.hpp"

namespace project_sessions {

inline constexpr std::size_t output_buffer_size = 8192;
// Far beyond any line the runtime prints (an address, or a sentence saying
// why the project could not be opened).
inline constexpr std::size_t first_line_limit = 64 * 1024;
inline constexpr std::string_view exited_before_address_text = "The local process exited before reporting its address.";

void read_local_address(AnnounceSender announce, support::process::ReadPipe output);

}  // namespace project_sessions
