#pragma once

// The signals a failed write raises: SIGPIPE (a pipe or socket whose reader
// has gone) and SIGXFSZ (a file grown past the process's file-size limit).
// Their default action ends the whole program, so a save or a pipe write
// would take every window with it. Ignored, the write fails instead, with
// EPIPE or EFBIG ("File too large"), and its caller reports that.

#include <signal.h>

namespace support::process {

// Sets both signals to be ignored, for the whole process. Called once at
// start-up, before any thread exists that could write.
void ignore_write_signals();

// Adds both signals to `signals`: a child gets their default action back,
// since an ignored disposition survives exec and the child did not ask for it.
void add_write_signals(sigset_t& signals);

}  // namespace support::process
