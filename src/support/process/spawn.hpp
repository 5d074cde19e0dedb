#pragma once

#include "support/process/child.hpp"
#include "support/process/command.hpp"
#include "support/result.hpp"

namespace support::process {

// Starts command.program in a forked child (forked_start.hpp). A program
// that cannot be started (missing, not executable, bad working directory)
// is an error here, with the system's text for it ("No such file or
// directory"), not a child that exits.
//
// The child leads a process group of its own (or a session, own_session),
// so a terminal's Ctrl+C reaches this program alone. It gets only its three
// standard streams: no other descriptor of this program reaches it. Its
// signal mask is empty and SIGPIPE and SIGXFSZ have their default action in
// it, even when this program ignores them (ignore_write_signals). Its soft
// descriptor limit is the one this program was started with, when the
// program has raised its own (descriptor_limit.hpp).
//
// The child's environment is built from this program's: do not change that
// (setenv) on other threads meanwhile.
Result<Child> spawn(const Command& command);

}  // namespace support::process
