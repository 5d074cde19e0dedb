#pragma once

// The signals by which the system asks the program to end: SIGTERM (a
// kill), SIGINT (Ctrl+C in a terminal) and SIGHUP (a terminal closed, a
// logout). A terminal sends SIGINT and SIGHUP to its whole foreground
// process group, and so do `kill -- -<group>` and a session's end. The
// program's own children lead groups of their own, but the processes its
// libraries start (WebKit's web and network processes) stay in the
// program's group, and their default action would end them under the
// program's feet, which then fails at its own end.
//
// So the program blocks these signals first thing, before any thread
// exists: every thread inherits the block, and so does every process a
// library starts, which then never sees them. The program reads them from a
// signalfd instead (the GTK platform's loop). Its own children get an empty
// mask (forked_start).

#include <signal.h>

namespace support::process {

// The three signals.
sigset_t termination_signal_set();

// Blocks the three signals in the calling thread, and so in every thread
// and process started from it afterwards. First thing in main.
void block_termination_signals();

}  // namespace support::process
