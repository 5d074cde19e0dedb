#pragma once

// Ending the process while other threads are still at work (the UI thread,
// the workers, the blocking pool, libcurl's and the web engine's threads).
// std::exit would run static destructors and atexit handlers underneath
// them: a thread still inside a library whose state is being torn down
// crashes the way out, and the program then ends with a signal instead of
// its exit code.

namespace support::process {

// Flushes standard I/O and ends the process with `code` through _exit: no
// static destructors, no atexit handlers. In an AddressSanitizer build the
// leak check that exit would have made runs first. From any thread.
[[noreturn]] void end_process_now(int code);

}  // namespace support::process
