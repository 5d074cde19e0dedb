#pragma once

// Thread body: copies a runtime's standard error to the shell's own, block by
// block (up to 8 KiB each) as it comes, with plain write calls and no
// buffering of ours, until the runtime closes it.
//
// Writing is best effort. Once a write to the shell's standard error fails
// (it is closed, a full disk, a reader that has gone: EPIPE, never SIGPIPE),
// the rest is read and dropped: the runtime's pipe is drained to its end
// regardless, since a pipe nobody reads would make the runtime's own writes
// block or fail. A read error ends the copy. The pipe closes when the body
// returns.
//
// BLOCKING until the runtime closes its standard error (it ends, at the
// latest): run it on a thread of its own.

#include <unistd.h>

#include <cstddef>

#include "support/process/pipe.hpp"

namespace project_sessions {

inline constexpr std::size_t error_block_size = 8 * 1024;

// `destination` is the shell's standard error; other descriptors are for tests.
void forward_local_stderr(support::process::ReadPipe errors, int destination = STDERR_FILENO);

}  // namespace project_sessions
