#pragma once

// What the program's process needs before anything else runs, shared by
// vanto_local_desktop, the e2e test program and the saving tests' helper, so
// all of them start the same way.

namespace app {

// Every standard descriptor that was closed at start (as by "2>&-") becomes
// /dev/null, so the first file opened later cannot take its number and
// receive what is written to that stream; then a peer that goes away or a
// file past the file-size limit shows up as a write error (SIGPIPE and SIGXFSZ
// ignored) instead of ending the program; then the termination signals
// (SIGTERM, SIGINT, SIGHUP) are caught by a handler that records them for the
// loop, which acts on them by the exit road however early they came, and
// blocked, so that a terminal's Ctrl+C sent to the whole process group
// reaches the program, through its loop, and not the web engine's processes,
// which inherit the block; then the soft descriptor limit is
// raised to the hard one, so that a page's pending requests, a socket each,
// cannot use up the descriptors every other task needs (the children get the
// limit back that the program was started with). First thing in main, before
// any file is opened and before any thread of the program's own exists.
void prepare_process();

}  // namespace app
