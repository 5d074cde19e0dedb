// The handler that catches the termination signals at start-up and records
// them for the loop. Each case runs in a child of the test process
// (run_confined, confined in nothing): the handler and its record are the
// whole process's.

#include "support/process/termination_signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "common/confined_run.hpp"

namespace {

using support::Status;
using support::process::take_termination_record;
using support::process::termination_record_fd;

Status nothing_confined() { return support::ok(); }

bool record_readable() {
  pollfd watched{termination_record_fd(), POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

// Sends `signal_number` twice to a thread of its own that does not block it,
// as the thread a library starts before main does not; returns once both
// have been handled there (a signal a thread sends itself is delivered
// before pthread_kill returns).
void take_twice_on_an_unblocked_thread(int signal_number) {
  std::thread taker([signal_number] {
    const sigset_t signals = support::process::termination_signal_set();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::pthread_kill(::pthread_self(), signal_number);
    ::pthread_kill(::pthread_self(), signal_number);
  });
  taker.join();
}

// Each signal is recorded where it lands, and the process lives on; the
// record wakes a poll until it is taken, and a take empties it.
TEST(TerminationSignalsTest, EachSignalIsRecordedWhereverItLandsUntilTaken) {
  const auto run = test_support::run_confined(nothing_confined, []() -> Status {
    if (termination_record_fd() != -1) return support::fail("a record before the signals were caught");
    TRY(support::process::catch_termination_signals());
    if (termination_record_fd() < 0) return support::fail("no record once the signals are caught");
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      const std::string name = strsignal(signal_number);
      if (record_readable()) return support::fail(name + ": the record was readable before the signal");
      take_twice_on_an_unblocked_thread(signal_number);
      if (!record_readable()) return support::fail(name + ": the record did not become readable");
      const std::uint64_t taken = take_termination_record();
      if (taken != 2) return support::fail(name + ": " + std::to_string(taken) + " recorded, not 2");
      if (record_readable() || take_termination_record() != 0)
        return support::fail(name + ": the record held signals after the take");
    }
    // Caught again, the handler records on the same record.
    const int record = termination_record_fd();
    TRY(support::process::catch_termination_signals());
    if (termination_record_fd() != record) return support::fail("a second catch made another record");
    take_twice_on_an_unblocked_thread(SIGTERM);
    if (take_termination_record() != 2) return support::fail("the second catch records nothing");
    return support::ok();
  });
  ASSERT_FALSE(run.refused) << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

}  // namespace
