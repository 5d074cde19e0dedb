/*
 * Flushes every C output stream, runs the leak check in AddressSanitizer builds, then leaves
 * through _exit.
 */
#include "support/process/end_process.hpp"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace support::process {

void end_process_now(int code) {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  ::_exit(code);
}

}  // namespace support::process
