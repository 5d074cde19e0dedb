#pragma once

#include <string>
#include <string_view>

#include "support/process/command.hpp"
#include "support/result.hpp"

namespace support::process {

struct Output {
  int status = 0;  // as Child::wait gives it: exit code, or 128 + signal
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// BLOCKING: starts the command, writes stdin_bytes to its standard input and
// closes it (so the child reads end of file; at once when stdin_bytes is
// empty), collects its standard output and error and waits for its end.
// Both output streams are piped whatever the command's modes say. Standard
// input is piped too, unless the command asks for Stdio::null: then the child
// reads /dev/null, as a program that must be given no input at all, and
// stdin_bytes must be empty (refused otherwise, before anything starts). The
// streams are served together, so a child that writes much before reading,
// or much to both streams, never leaves the two programs waiting on each other.
//
// A child that ends or closes its input before taking all of stdin_bytes is
// not an error: its output and status are the result. When reading or
// writing fails, the child is killed and reaped and the error is returned.
// The call returns when both output streams are closed and the child has
// ended; a grandchild that inherited the output streams and keeps them open
// holds it up until it closes them too.
Result<Output> run_to_completion(Command command, std::string_view stdin_bytes = {});

}  // namespace support::process
