/*
 * Writes the prefix, the address's href and a newline to standard error, retrying writes cut short
 * by a signal and sending the rest after a partial write.
 */
#include "project_sessions/diagnostic_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace project_sessions {

void write_diagnostic_line(const support::url::Url& address) {
  const std::string line = diagnostic_line_prefix + address.href() + "\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    // A failed or zero-byte write drops whatever part of the line is left.
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace project_sessions
