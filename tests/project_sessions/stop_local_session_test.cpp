/*
 * Runs stop_local_session against runtimes started from scripts and checks how long it waits, the
 * exit status and the marker seen on return. Each StopCase gives a script, whether it has ended
 * already, the expected status, the marker and a time window. A later 500 ms poll checks that the
 * stop terminated nothing. The error test moves the child handle out, so the session can no longer
 * ask about its runtime.
 */
#include "project_sessions/stop_local_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "common/temp_dir.hpp"
#include "runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using project_sessions::LocalSession;
using project_sessions::stop_local_session;
using project_sessions_test::eventually;
using project_sessions_test::process_running;
using project_sessions_test::session_running;
using Clock = std::chrono::steady_clock;

struct StopCase {
  const char* name;
  const char* script;
  bool ended_before_the_stop;
  // None: the runtime is expected to be still running after the stop.
  std::optional<int> exit_status;
  bool marker_written;
  Clock::duration at_least;
  Clock::duration less_than;
};

void PrintTo(const StopCase& stop, std::ostream* out) { *out << stop.name; }

class StopLocalSession : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopLocalSession, ClosesTheInputAndWaitsUpToFiveSecondsWithoutTerminating) {
  const StopCase& stop = GetParam();
  test_support::TempDir scratch;
  const fs::path marker = scratch / "ended";
  LocalSession session = session_running(stop.script, marker);
  project_sessions_test::KillAtEnd kill_at_end(session.child);
  const int pid = session.child.pid();
  // For "exit 3", the test waits until the process is gone, so the stop meets a runtime that has
  // already ended.
  if (stop.ended_before_the_stop) {
    ASSERT_TRUE(eventually([&] { return !process_running(pid); }));
  }

  const auto started = Clock::now();
  stop_local_session(session);
  const auto took = Clock::now() - started;
  // Marker and status are taken at once on return, before any later polling, so they show only
  // what the stop's own wait achieved.
  const bool marker_on_return = fs::exists(marker);
  auto status_on_return = session.child.try_wait();

  ASSERT_TRUE(status_on_return.has_value()) << status_on_return.error();
  EXPECT_EQ(*status_on_return, stop.exit_status);
  EXPECT_EQ(marker_on_return, stop.marker_written);
  EXPECT_GE(took, stop.at_least);
  EXPECT_LT(took, stop.less_than);
  // A runtime terminated on the way out would be seen to end within moments.
  const bool ends_soon = eventually(
      [&] {
        auto asked = session.child.try_wait();
        // A failed query also counts as ended, so the poll stops at once.
        return !asked || asked->has_value();
      },
      500ms);
  // With "exit 3" the status is 3, so it must end soon and not be running. With the ignoring
  // script it is nullopt, so after 500 ms it must still run, which shows the stop did not
  // terminate it.
  EXPECT_EQ(ends_soon, stop.exit_status.has_value());
  EXPECT_EQ(process_running(pid), !stop.exit_status.has_value());
}

// The windows follow the five-second wait. A runtime ending a second after its input closes
// returns within 4 s, one that has already ended returns within 2500 ms, and one that ignores its
// input takes at least 4500 ms.
INSTANTIATE_TEST_SUITE_P(
    Runtimes, StopLocalSession,
    ::testing::Values(StopCase{"EndingASecondAfterItsInputClosesHasEndedOnReturn",
                               project_sessions_test::ends_a_second_after_end_of_input, false, 0, true, 0s, 4s},
                      StopCase{"AlreadyEndedReturnsPromptly", "exit 3", true, 3, false, 0s, 2500ms},
                      StopCase{"IgnoringItsClosedInputIsLeftRunningAfterFiveSeconds",
                               project_sessions_test::ignores_its_input, false, std::nullopt, false, 4500ms, 15s}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.name; });

TEST(StopLocalSessionErrors, AFailureToAskAboutTheRuntimeEndsTheWaitAtOnce) {
  test_support::TempDir scratch;
  LocalSession session = session_running(project_sessions_test::ignores_its_input, scratch / "unused");
  // The session's handle no longer refers to the process, so asking fails.
  support::process::Child runtime = std::move(session.child);
  project_sessions_test::KillAtEnd kill_at_end(runtime);

  const auto started = Clock::now();
  stop_local_session(session);
  EXPECT_LT(Clock::now() - started, 2500ms);

  // The stop gave up without waiting and also did not kill the process it could no longer ask
  // about.
  EXPECT_TRUE(process_running(runtime.pid()));
}

}  // namespace
