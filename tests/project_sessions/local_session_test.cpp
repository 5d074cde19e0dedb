/*
 * Checks what destroying a LocalSession does to its runtime child and its workspace folder. Each
 * test starts a session with session_running, notes the workspace path and the pid, then ends the
 * session through std::optional::reset so the destructor runs at a known point. The removal watch
 * runs a callback just before the workspace is removed, which lets the first test check the order
 * of the two steps.
 */
#include "project_sessions/local_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "common/temp_dir.hpp"
#include "removal_watch.hpp"
#include "runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using project_sessions::LocalSession;
using project_sessions_test::eventually;
using project_sessions_test::process_running;
using project_sessions_test::session_running;

TEST(LocalSessionDrop, TheRuntimeSeesItsInputEndWhileItsWorkspaceStillExists) {
  test_support::TempDir scratch;
  const fs::path marker = scratch / "input ended";
  // Held in an optional so reset ends the session while the removal watch is armed.
  std::optional<LocalSession> session(session_running(project_sessions_test::ends_at_end_of_input, marker));
  const fs::path workspace = session->workspace.path();
  const int pid = session->child.pid();

  bool workspace_removed = false;
  bool input_ended_first = false;
  project_sessions_test::before_removal_of(workspace, [&] {
    workspace_removed = true;
    // The runtime can only write the marker once its input has closed.
    input_ended_first = eventually([&] { return fs::exists(marker); }, 5s);
  });
  session.reset();
  // Disarmed right after the reset so no later removal reaches a callback that captures these
  // locals.
  project_sessions_test::stop_watching_removals();

  ASSERT_TRUE(workspace_removed) << "the workspace was never removed through remove()";
  EXPECT_TRUE(input_ended_first) << "the workspace went while the runtime's input was still open";
  EXPECT_FALSE(fs::exists(workspace));
  EXPECT_TRUE(eventually([&] { return !process_running(pid); }));
}

TEST(LocalSessionDrop, NeverKillsTheRuntime) {
  test_support::TempDir scratch;
  std::optional<LocalSession> session(session_running(project_sessions_test::ignores_its_input, scratch / "unused"));
  const fs::path workspace = session->workspace.path();
  const int pid = session->child.pid();

  session.reset();

  EXPECT_FALSE(fs::exists(workspace));
  // The wait is expected to run out: the process must still be running after 300 ms, and it is
  // killed afterwards so it does not outlive the test.
  EXPECT_FALSE(eventually([&] { return !process_running(pid); }, 300ms)) << "dropping the session ended its runtime";
  project_sessions_test::kill_if_running(pid);
}

TEST(LocalSessionDrop, AMovedFromSessionLeavesRuntimeAndWorkspaceToItsNewOwner) {
  test_support::TempDir scratch;
  const fs::path marker = scratch / "input ended";
  std::optional<LocalSession> source(session_running(project_sessions_test::ends_at_end_of_input, marker));
  const fs::path workspace = source->workspace.path();
  const int pid = source->child.pid();

  // The move hands child and workspace over; resetting the moved-from source must then close no
  // input and remove no folder, as the three checks below show.
  std::optional<LocalSession> owner(std::move(*source));
  source.reset();
  EXPECT_TRUE(fs::is_directory(workspace));
  EXPECT_FALSE(eventually([&] { return fs::exists(marker); }, 300ms)) << "the runtime's input closed too early";
  EXPECT_TRUE(process_running(pid));

  owner.reset();
  EXPECT_FALSE(fs::exists(workspace));
  // Only the new owner's end closes the input, so the marker appears and the runtime exits.
  EXPECT_TRUE(eventually([&] { return fs::exists(marker) && !process_running(pid); }));
}

}  // namespace
