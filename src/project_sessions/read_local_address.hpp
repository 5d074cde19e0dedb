#pragma once

// Thread body: reads a starting runtime's standard output.
//
// The first line (up to and including the first line feed, or to the end of
// the stream) goes to the launch as soon as it is complete, with a final
// line feed removed and then a carriage return before it. It must be UTF-8.
// In its place the launch gets:
//   "The local process exited before reporting its address." when the
//     stream ends before its first byte;
//   "stream did not contain valid UTF-8" when the line is not UTF-8;
//   the read error's own text when reading fails.
// Afterwards everything the runtime writes is read and dropped until the
// stream ends, so that a runtime that keeps printing never blocks on a full
// pipe. A read error ends that too: a pipe that fails once is not retried
// forever. The pipe closes when the body returns.
//
// BLOCKING until the runtime closes its standard output (it ends, at the
// latest): run it on a thread of its own.

#include <cstddef>
#include <string_view>

#include "project_sessions/announce_channel.hpp"
#include "support/process/pipe.hpp"

namespace project_sessions {

inline constexpr std::size_t output_buffer_size = 8192;
inline constexpr std::string_view exited_before_address_text =
    "The local process exited before reporting its address.";

void read_local_address(AnnounceSender announce, support::process::ReadPipe output);

}  // namespace project_sessions
