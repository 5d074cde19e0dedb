#include "platform/gtk/termination_watch.hpp"

#include <glib.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <thread>

#include "common/eventually.hpp"
#include "support/process/termination_signals.hpp"

namespace platform::gtk {
namespace {

// The test process as the program's set-up leaves it: the signals caught by
// the recording handler, and blocked in the test's thread; at the end the
// dispositions and mask it had, nothing left pending or recorded. (The
// record itself stays, as it does in the program.)
class CaughtAndBlockedTerminationSignals {
 public:
  CaughtAndBlockedTerminationSignals() : signals_(support::process::termination_signal_set()) {
    for (std::size_t at = 0; at < numbers_.size(); ++at) ::sigaction(numbers_[at], nullptr, &saved_actions_[at]);
    caught_ = static_cast<bool>(support::process::catch_termination_signals());
    ::pthread_sigmask(SIG_BLOCK, &signals_, &saved_mask_);
  }
  ~CaughtAndBlockedTerminationSignals() {
    const timespec none{};
    while (::sigtimedwait(&signals_, nullptr, &none) > 0) {
    }
    (void)support::process::take_termination_record();
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
    for (std::size_t at = 0; at < numbers_.size(); ++at) ::sigaction(numbers_[at], &saved_actions_[at], nullptr);
  }
  CaughtAndBlockedTerminationSignals(const CaughtAndBlockedTerminationSignals&) = delete;
  CaughtAndBlockedTerminationSignals& operator=(const CaughtAndBlockedTerminationSignals&) = delete;

  bool caught() const { return caught_; }

 private:
  static constexpr std::array<int, 3> numbers_{SIGTERM, SIGINT, SIGHUP};
  sigset_t signals_;
  sigset_t saved_mask_{};
  std::array<struct sigaction, 3> saved_actions_{};
  bool caught_ = false;
};

bool reported_within_limit(const int& reports, int expected) {
  return test_support::eventually([&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return reports >= expected;
  });
}

// To this thread alone: blocked here, it waits for the signalfd.
void pend_on_this_thread(int signal_number) { ASSERT_EQ(::pthread_kill(::pthread_self(), signal_number), 0); }

// To a thread that does not block it, as the thread a library starts before
// main does not: the handler records it there, before pthread_kill returns.
void take_on_an_unblocked_thread(int signal_number) {
  std::thread taker([signal_number] {
    const sigset_t signals = support::process::termination_signal_set();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::pthread_kill(::pthread_self(), signal_number);
  });
  taker.join();
}

// A signal every thread blocks waits on the process or the thread; the
// signalfd road reads it. One a thread takes reaches the program's handler,
// which records it. Either way the loop reports it, once.
TEST(TerminationWatchTest, EachSignalIsReportedOnTheLoopWhicheverRoadItTakes) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const CaughtAndBlockedTerminationSignals set_up;
    ASSERT_TRUE(set_up.caught());
    int reports = 0;
    {
      const TerminationWatch watch([&reports] { ++reports; });
      pend_on_this_thread(signal_number);
      EXPECT_TRUE(reported_within_limit(reports, 1)) << "a signal pending on a thread that blocks it was not reported";
      take_on_an_unblocked_thread(signal_number);
      EXPECT_TRUE(reported_within_limit(reports, 2)) << "a signal the handler recorded was not reported";
      // To the process: whichever thread takes it, or the signalfd.
      ASSERT_EQ(::kill(::getpid(), signal_number), 0);
      EXPECT_TRUE(reported_within_limit(reports, 3)) << "a signal sent to the process was not reported";
    }
    EXPECT_EQ(reports, 3);
  }
}

// Signals that came before the loop ran, by either road, are reported once
// it runs.
TEST(TerminationWatchTest, SignalsThatCameBeforeTheWatchAreReportedOnceItRuns) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const CaughtAndBlockedTerminationSignals set_up;
    ASSERT_TRUE(set_up.caught());
    pend_on_this_thread(signal_number);
    take_on_an_unblocked_thread(signal_number);
    int reports = 0;
    {
      const TerminationWatch watch([&reports] { ++reports; });
      EXPECT_TRUE(reported_within_limit(reports, 2)) << reports << " of the 2 signals sent before the watch reported";
    }
    EXPECT_EQ(reports, 2);
  }
}

}  // namespace
}  // namespace platform::gtk
