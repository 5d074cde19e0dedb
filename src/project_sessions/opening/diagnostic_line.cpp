#include "project_sessions/opening/diagnostic_line.hpp"

#include <unistd.h>

#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "support/process/pipe_io.hpp"

namespace project_sessions {

namespace {

// BLOCKING until standard error has taken the line or failed. write_some
// turns a reader that has gone into EPIPE, never SIGPIPE.
void write_line_blocking(std::string_view rest) {
  while (!rest.empty()) {
    const auto written = support::process::write_some(STDERR_FILENO, rest);
    if (!written || *written == 0) return;
    rest.remove_prefix(*written);
  }
}

}  // namespace

void write_diagnostic_line(const support::url::Url& address) {
  std::string line = diagnostic_line_prefix + address.href() + "\n";
  try {
    std::thread([line = std::move(line)] { write_line_blocking(line); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the line is dropped, as on a failing standard error.
  }
}

}  // namespace project_sessions
