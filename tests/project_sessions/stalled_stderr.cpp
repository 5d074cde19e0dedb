/*
 * Puts a pipe in place of fd 2 and keeps the old descriptor, so the constructor, fill, drain and
 * the destructor form one lifetime. Writes to fd 2 only stall after fill. Each drain adds to one
 * growing string. The destructor puts fd 2 back before closing the read end, so a write still
 * waiting on the pipe fails with a broken-pipe error.
 */
#include "stalled_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "support/process/write_signals.hpp"

namespace project_sessions_test {

StalledStderr::StalledStderr() {
  support::process::ignore_write_signals();
  // Flushed first, so text already buffered for stderr goes to the real stream and not into the
  // pipe.
  std::fflush(stderr);
  int ends[2] = {-1, -1};
  saved_ = ::dup(STDERR_FILENO);
  // dup2 clears close-on-exec on fd 2 only, so children started later inherit the stalled stderr
  // while the other ends stay private.
  if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for stderr");
  read_end_ = ends[0];
  // Non-blocking descriptors of their own for this side only (a new open
  // file description through /proc): fd 2 stays blocking, as a program's
  // inherited standard error is.
  const std::string write_end = "/proc/self/fd/" + std::to_string(ends[1]);
  filler_ = ::open(write_end.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const int flags = ::fcntl(read_end_, F_GETFL);
  // The read end's description is not shared with fd 2, so making it non-blocking lets drain stop
  // when the pipe is empty.
  if (filler_ < 0 || flags < 0 || ::fcntl(read_end_, F_SETFL, flags | O_NONBLOCK) != 0 ||
      ::dup2(ends[1], STDERR_FILENO) < 0) {
    throw std::runtime_error("cannot put a pipe in place of stderr");
  }
  ::close(ends[1]);
}

StalledStderr::~StalledStderr() {
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  ::close(filler_);
  ::close(read_end_);
}

// EAGAIN means the pipe is full, which gives true; any other error gives false.
bool StalledStderr::fill() {
  for (;;) {
    if (::write(filler_, "\n", 1) == 1) continue;
    if (errno == EINTR) continue;
    return errno == EAGAIN;
  }
}

const std::string& StalledStderr::drain() {
  std::array<char, 64 * 1024> block;
  for (;;) {
    const ssize_t count = ::read(read_end_, block.data(), block.size());
    if (count > 0) {
      read_.append(block.data(), static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return read_;
    }
  }
}

}  // namespace project_sessions_test
