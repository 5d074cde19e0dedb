#include "platform/gtk/termination_watch.hpp"

#include <glib.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "common/eventually.hpp"
#include "support/process/termination_signals.hpp"

namespace platform::gtk {
namespace {

// The test's thread blocks the termination signals, as the program's
// threads do, and takes back whatever is left pending at its end.
class BlockedTerminationSignals {
 public:
  BlockedTerminationSignals() : signals_(support::process::termination_signal_set()) {
    ::pthread_sigmask(SIG_BLOCK, &signals_, &saved_);
  }
  ~BlockedTerminationSignals() {
    const timespec none{};
    while (::sigtimedwait(&signals_, nullptr, &none) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  sigset_t signals_;
  sigset_t saved_{};
};

bool reported_within_limit(const int& reports, int expected) {
  return test_support::eventually([&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return reports >= expected;
  });
}

// A signal every thread blocks waits on the process or the thread; the
// signalfd road reads it. One a thread takes (here the web engine's library
// starts threads of its own while it loads) reaches GLib's handler. Either
// way the loop reports each signal once.
TEST(TerminationWatchTest, EachSignalIsReportedOnTheLoopWhicheverRoadItTakes) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const BlockedTerminationSignals blocked;
    int reports = 0;
    {
      const TerminationWatch watch([&reports] { ++reports; });
      // To this thread alone: blocked here, it can only wait for the signalfd.
      ASSERT_EQ(::pthread_kill(::pthread_self(), signal_number), 0);
      EXPECT_TRUE(reported_within_limit(reports, 1)) << "a signal pending on a thread that blocks it was not reported";
      // To the process: whichever thread takes it, or the signalfd.
      ASSERT_EQ(::kill(::getpid(), signal_number), 0);
      EXPECT_TRUE(reported_within_limit(reports, 2)) << "a signal sent to the process was not reported";
    }
    EXPECT_EQ(reports, 2);
  }
}

}  // namespace
}  // namespace platform::gtk
