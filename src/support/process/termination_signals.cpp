#include "support/process/termination_signals.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "support/os_error.hpp"

namespace support::process {

namespace {

// The record's descriptor, the one thing the handler touches. A signal
// handler can reach no object that is handed to it, only static storage, so
// this is process-wide by necessity; it is set once, before the handler is
// installed, and never changed. Lock-free, so reading it in a handler is
// safe.
std::atomic<int> record_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: one write that adds 1 to the eventfd's count.
// errno is the interrupted code's, so it is left as it was.
void record_signal(int) {
  const int saved_errno = errno;
  const std::uint64_t one = 1;
  // Fails only with the count at its maximum, when the record is readable
  // anyway.
  (void)!::write(record_fd.load(std::memory_order_relaxed), &one, sizeof one);
  errno = saved_errno;
}

}  // namespace

sigset_t termination_signal_set() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal_number);
  return signals;
}

Status catch_termination_signals() {
  if (record_fd.load() < 0) {
    const int made = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (made < 0) return fail(os_error_text(errno));
    record_fd.store(made);
  }
  struct sigaction recording {};
  recording.sa_handler = record_signal;
  // One signal of the three at a time; a system call the handler interrupts
  // carries on.
  recording.sa_mask = termination_signal_set();
  recording.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    if (::sigaction(signal_number, &recording, nullptr) != 0) return fail(os_error_text(errno));
  }
  return ok();
}

int termination_record_fd() { return record_fd.load(); }

std::uint64_t take_termination_record() {
  const int fd = record_fd.load();
  if (fd < 0) return 0;
  std::uint64_t count = 0;
  for (;;) {
    if (::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return count;
    if (errno != EINTR) return 0;  // EAGAIN: nothing recorded
  }
}

void block_termination_signals() {
  const sigset_t signals = termination_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace support::process
