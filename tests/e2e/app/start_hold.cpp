#include "start_hold.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "output_lines.hpp"

namespace e2e_app {

void hold_start_when_asked() {
  if (std::getenv(hold_after_set_up_variable) == nullptr) return;
  print_line("SET UP");
  // One byte at a time, so that nothing after the line is taken from the
  // control channel, which reads the same descriptor later.
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || byte == '\n') return;
  }
}

}  // namespace e2e_app
