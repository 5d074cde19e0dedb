#pragma once

#include "support/process/child.hpp"
#include "support/process/command.hpp"
#include "support/result.hpp"

namespace support::process {

// Starts command.program with posix_spawn, or, for a child that dies with
// its starting thread, with fork and exec (posix_spawn cannot make that
// tie). A program that cannot be started (missing, not executable, bad
// working directory) is an error here, with the system's text for it ("No
// such file or directory"), not a child that exits.
//
// The child gets only its three standard streams: no other descriptor of
// this program reaches it. Its signal mask is empty and SIGPIPE and SIGXFSZ
// have their default action in it, even when this program ignores them
// (ignore_write_signals).
//
// The child's environment is built from this program's: do not change that
// (setenv) on other threads meanwhile.
Result<Child> spawn(const Command& command);

}  // namespace support::process
