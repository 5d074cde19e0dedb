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
// So the program blocks these signals first thing: every thread it starts
// inherits the block, and so does every process a library starts, which then
// never sees them. A signal every thread blocks waits on the process until
// the loop reads it from a signalfd (the GTK platform's termination watch).
//
// The block cannot reach a thread that a library started before main (the
// web engine's library does so while it loads): that thread keeps an empty
// mask and takes these signals as they come, at any moment, the loop running
// or not. So before the block the program catches them: a handler for the
// whole process that does nothing but record the signal on a descriptor
// (the record), which the loop reads as it does the signalfd, however long
// after the signal it starts. From then on the default action (ending the
// program) never applies to them, in any thread. The program's own children
// get the default actions and an empty mask back (forked_start).

#include <signal.h>

#include <cstdint>

#include "support/result.hpp"

namespace support::process {

// The three signals.
sigset_t termination_signal_set();

// Installs, for the whole process, the handler that records each of the
// three signals it catches, in whichever thread, in place of the
// disposition the program was started with (an ignored SIGINT, as a shell
// gives a background job, included); it stays to the process's end. Called
// once at start-up, before block_termination_signals and before any thread
// of the program's own exists; a second call installs the handler again on
// the same record. The error: the system's text when the record cannot be
// made (no descriptor left), and then no handler is installed.
Status catch_termination_signals();

// The record's descriptor: readable while signals caught by the handler wait
// to be taken (poll it, or add it to a loop); -1 before
// catch_termination_signals has made it. It stays open for the process's
// life and is closed in every child at exec.
int termination_record_fd();

// How many signals the handler has recorded since the last take (0: none),
// and the record emptied. Never blocks.
std::uint64_t take_termination_record();

// Blocks the three signals in the calling thread, and so in every thread
// and process started from it afterwards. First thing in main, after
// catch_termination_signals.
void block_termination_signals();

}  // namespace support::process
