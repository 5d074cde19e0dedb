#include "platform/gtk/termination_watch.hpp"

#include <glib-unix.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "support/process/termination_signals.hpp"

namespace platform::gtk {

namespace {

using Report = std::function<void()>;

gboolean read_signals(gint fd, GIOCondition, gpointer report) {
  signalfd_siginfo received{};
  for (;;) {
    const ssize_t count = ::read(fd, &received, sizeof received);
    if (count == static_cast<ssize_t>(sizeof received)) {
      (*static_cast<Report*>(report))();
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    return G_SOURCE_CONTINUE;
  }
}

gboolean read_record(gint, GIOCondition, gpointer report) {
  if (support::process::take_termination_record() > 0) (*static_cast<Report*>(report))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> on_request) : on_request_(std::move(on_request)) {
  // Default priority, below the ready report's: a signal recorded before the
  // loop ran is read once the application is ready.
  if (const int record = support::process::termination_record_fd(); record >= 0) {
    sources_.push_back(g_unix_fd_add(record, G_IO_IN, read_record, &on_request_));
  }
  const sigset_t signals = support::process::termination_signal_set();
  signal_fd_ = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd_ >= 0) {
    sources_.push_back(g_unix_fd_add(signal_fd_, G_IO_IN, read_signals, &on_request_));
  } else {
    // Left blocked in every thread, a signal would wait for good. Taken on
    // this thread, the handler records it, pending ones at once.
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  for (const guint source : sources_) g_source_remove(source);
  if (signal_fd_ >= 0) ::close(signal_fd_);
}

}  // namespace platform::gtk
