#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "support/process/command.hpp"
#include "support/result.hpp"

namespace support::process {

// How much of each output stream run_to_completion keeps: the first bytes up
// to the limit. What comes after is still read, so the child never stalls on
// a full pipe, but dropped, so a child that floods its output costs this
// program no more than the limits.
struct OutputLimits {
  std::size_t stdout_bytes = std::numeric_limits<std::size_t>::max();
  std::size_t stderr_bytes = std::numeric_limits<std::size_t>::max();
};

// When the collection of the output ends.
enum class ReadUntil {
  // Both output streams closed: all the child and whatever inherited its
  // streams wrote.
  pipes_closed,
  // The child ended: what it wrote is taken (what waits in the pipes then),
  // but a process it started that inherited the streams and keeps them open
  // (a browser a sign-in opened) holds nothing up. The end is seen through a
  // pidfd, or, where the system gives none (an older kernel, no descriptor
  // to spare), by looking every few milliseconds.
  child_exit,
};

struct Output {
  int status = 0;             // as Child::wait gives it: exit code, or 128 + signal
  std::optional<int> signal;  // the signal that ended the child; none when it exited
  std::string stdout_bytes;
  std::string stderr_bytes;
  // The stream held more than its limit let us keep.
  bool stdout_cut = false;
  bool stderr_cut = false;
  // The time limit passed first: the child was killed then (status and
  // signal tell how it ended: SIGKILL, unless it had just ended by itself).
  bool timed_out = false;
};

// BLOCKING: starts the command, writes stdin_bytes to its standard input and
// closes it (so the child reads end of file; at once when stdin_bytes is
// empty), collects its standard output and error within `limits` and waits
// for its end. Both output streams are piped whatever the command's modes
// say. Standard input is piped too, unless the command asks for Stdio::null:
// then the child reads /dev/null, as a program that must be given no input at
// all, and stdin_bytes must be empty (refused otherwise, before anything
// starts). The streams are served together, so a child that writes much
// before reading, or much to both streams, never leaves the two programs
// waiting on each other.
//
// A child that ends or closes its input before taking all of stdin_bytes is
// not an error: its output and status are the result. When reading or
// writing fails, the child is killed and reaped, and the error is returned.
// The call returns when both output streams are closed and the child has
// ended; a grandchild that inherited the output streams and keeps them open
// holds it up until it closes them too, unless `until` is child_exit.
//
// With a time limit, counted from the call, the wait for all that ends there
// at the latest: the child is killed (SIGKILL) and reaped, what the pipes
// hold then is taken and they are closed, and the output is marked
// timed_out. The calling thread waits in poll() on the pipes and the child's
// exit, never beyond the limit, whatever a grandchild does with the streams.
//
// A kill here, at a failure or at the limit, reaches the child alone, never
// its process group: what it started lives on, as the children of any
// killed program do.
Result<Output> run_to_completion(Command command, std::string_view stdin_bytes = {}, OutputLimits limits = {},
                                 ReadUntil until = ReadUntil::pipes_closed,
                                 std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

}  // namespace support::process
