#include "platform/gtk/termination_watch.hpp"

#include <glib-unix.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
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

gboolean report_signal(gpointer report) {
  (*static_cast<Report*>(report))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> on_request) : on_request_(std::move(on_request)) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
    sources_.push_back(g_unix_signal_add(signal_number, report_signal, &on_request_));
  const sigset_t signals = support::process::termination_signal_set();
  signal_fd_ = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd_ >= 0) {
    sources_.push_back(g_unix_fd_add(signal_fd_, G_IO_IN, read_signals, &on_request_));
  } else {
    // Left blocked in every thread, a signal would wait for good.
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  for (const guint source : sources_) g_source_remove(source);
  if (signal_fd_ >= 0) ::close(signal_fd_);
}

}  // namespace platform::gtk
