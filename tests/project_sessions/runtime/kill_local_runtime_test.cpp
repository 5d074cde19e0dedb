/*
 * Tests kill_local_runtime on a runtime child in three states: still running, ended but not
 * reaped, and already reaped. Each case starts a session running its script, applies `before`,
 * kills it, then checks that try_wait already knows the exit status, that the pid has been reaped,
 * and that the child no longer holds its input pipe. KillAtEnd makes sure the process is killed if
 * an assertion stops the test early.
 */
#include "project_sessions/runtime/kill_local_runtime.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/temp_dir.hpp"
#include "launch_harness.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

using project_sessions::kill_local_runtime;
using project_sessions_test::session_running;

struct KillCase {
  const char* name;
  const char* script;
  // What happened to the runtime before the kill.
  std::function<void(support::process::Child&)> before;
  // The status try_wait must report right after the kill: the signal status for a runtime that was
  // still running, or the script's own exit code when it had already ended.
  int exit_status;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KillLocalRuntime : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillLocalRuntime, EndsAndReapsItAndClosesItsInput) {
  const KillCase& c = GetParam();
  test_support::TempDir scratch;
  auto session = session_running(c.script, scratch / "unused");
  project_sessions_test::KillAtEnd kill_at_end(session.child);
  // Taken before the kill, so that reaped() checks this same id afterwards.
  const int pid = session.child.pid();
  c.before(session.child);

  kill_local_runtime(session.child);

  // Known on return, without waiting further: it has been waited for.
  auto status = session.child.try_wait();
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, std::optional<int>(c.exit_status));
  EXPECT_TRUE(project_sessions_test::reaped(pid)) << "not reaped";
  EXPECT_FALSE(session.child.take_stdin().has_value()) << "its input is still open";
}

INSTANTIATE_TEST_SUITE_P(
    Runtimes, KillLocalRuntime,
    ::testing::Values(
        // SIGKILL: 128 + 9.
        KillCase{"Running", project_sessions_test::ignores_its_input, [](support::process::Child&) {}, 137},
        // Ended but not reaped: the signal changes nothing.
        KillCase{"EndedNotReaped", "exit 3",
                 [](support::process::Child& child) {
                   // Waits until the script has exited but has not been waited for, so the kill
                   // meets a zombie. ASSERT is allowed here because the lambda returns void.
                   ASSERT_TRUE(project_sessions_test::eventually(
                       [&] { return !project_sessions_test::process_running(child.pid()); }));
                 },
                 3},
        KillCase{"AlreadyReaped", "exit 4", [](support::process::Child& child) { (void)child.wait(); }, 4}),
    [](const ::testing::TestParamInfo<KillCase>& param) { return std::string(param.param.name); });

}  // namespace
