#include "support/process/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace support::process {

namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

Status open_closed_standard_streams() {
  // In ascending order: when `fd` comes up, every number below it is open, so
  // the lowest free number, which open() gives, is `fd` itself.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (is_closed(fd) && ::open("/dev/null", O_RDWR) < 0) {
      return fail(std::string("/dev/null: ") + std::strerror(errno));
    }
  }
  return ok();
}

}  // namespace support::process
