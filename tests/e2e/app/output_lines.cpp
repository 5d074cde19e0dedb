/*
 * Writes each line whole to standard output; one mutex serializes the write, the newline and the
 * flush across threads.
 */
#include "output_lines.hpp"

#include <cstdio>
#include <mutex>

namespace e2e_app {

namespace {
std::mutex& output_mutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

void print_line(const std::string& line) {
  std::lock_guard lock(output_mutex());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed under the lock so a reading test sees the line at once.
  std::fflush(stdout);
}

void print_json(const support::Json& value) { print_line(support::dump_json(value)); }

}  // namespace e2e_app
