#include "support/process/pipe_io.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace support::process {
namespace {

// A write to a pipe without a reader raises SIGPIPE in the writing thread,
// which ends the program unless SIGPIPE is ignored. Blocking it in this
// thread for the length of the write, and taking back a SIGPIPE the write
// raised, turns it into a plain EPIPE without touching process-wide state.
class SigpipeBlockedInThisThread {
 public:
  SigpipeBlockedInThisThread() {
    sigemptyset(&sigpipe_only_);
    sigaddset(&sigpipe_only_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // One that was already waiting belongs to someone else: leave it alone.
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    sigemptyset(&previous);
    pthread_sigmask(SIG_BLOCK, &sigpipe_only_, &previous);
    was_blocked_ = sigismember(&previous, SIGPIPE) == 1;
  }

  ~SigpipeBlockedInThisThread() {
    if (!was_blocked_) pthread_sigmask(SIG_UNBLOCK, &sigpipe_only_, nullptr);
  }

  SigpipeBlockedInThisThread(const SigpipeBlockedInThisThread&) = delete;
  SigpipeBlockedInThisThread& operator=(const SigpipeBlockedInThisThread&) = delete;

  // After EPIPE or a short write: removes the SIGPIPE the write raised, if it
  // raised one (it does not when SIGPIPE is ignored, nor for a short write
  // with the reader still there), so that it is not delivered on unblock.
  void discard_raised_signal() {
    if (was_pending_) return;
    const timespec no_wait{};
    while (sigtimedwait(&sigpipe_only_, nullptr, &no_wait) == -1 && errno == EINTR) {
    }
  }

 private:
  sigset_t sigpipe_only_;
  bool was_pending_ = false;
  bool was_blocked_ = false;
};

}  // namespace

std::expected<std::size_t, int> read_some(int fd, std::span<char> buffer) {
  while (true) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

std::expected<std::size_t, int> write_some(int fd, std::string_view bytes) {
  SigpipeBlockedInThisThread sigpipe_blocked;
  while (true) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      // A reader that goes while a write waits for room ends the write short,
      // and the kernel raises SIGPIPE although some bytes went in.
      if (static_cast<std::size_t>(count) < bytes.size()) sigpipe_blocked.discard_raised_signal();
      return static_cast<std::size_t>(count);
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EPIPE) sigpipe_blocked.discard_raised_signal();
    return std::unexpected(error);
  }
}

int make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1) return errno;
  if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) return errno;
  return 0;
}

}  // namespace support::process
