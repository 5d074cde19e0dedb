// Launches that fail before the runtime runs or while its threads start:
// the text, no runtime left behind, no workspace left behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "launch_harness.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions_test::LaunchHarness;

// One way the configured runtime path fails to name a file that can run; the case's name only
// labels the test.
struct MissingCase {
  const char* name;
  // VANTO_LOCAL_RUNTIME, made from a scratch folder; and the text's tail.
  std::function<std::string(const fs::path& scratch)> runtime;
  // Equals `runtime` except in NotUtf8, where the error text is expected to show invalid bytes
  // replaced.
  std::function<std::string(const fs::path& scratch)> shown;
};

// gtest prints a failing parameter through this, so a case shows as its name and not as its raw
// bytes and function objects.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class ExecutableMissing : public ::testing::TestWithParam<MissingCase> {};

// The scratch folder holds a real folder, a link to it and a dangling link; "vanto-local" is never
// made there. The refusal must come before a workspace is made and before any process starts.
TEST_P(ExecutableMissing, IsRefusedBeforeAnythingIsMade) {
  const MissingCase& c = GetParam();
  test_support::TempDir scratch;
  fs::create_directory(scratch / "folder");
  // A link that resolves to a folder still names no executable file.
  fs::create_directory_symlink(scratch / "folder", scratch / "link to folder");
  fs::create_symlink(scratch / "nothing", scratch / "dangling link");
  LaunchHarness harness(c.runtime(scratch.path()));
  ASSERT_TRUE(harness.started());
  // Taken after the harness has started, so only processes the launch itself starts count as new.
  const project_sessions_test::ChildrenBefore children_before;

  auto launched = harness.launch("Missing.ufo");

  // ASSERT and not EXPECT: error() below is only meaningful on a failed launch.
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Local process executable missing: " + c.shown(scratch.path()));
  EXPECT_TRUE(harness.temporary_entries().empty()) << "a workspace was made";
  EXPECT_TRUE(children_before.new_ones_left().empty()) << "something was started";
}

// With scratch "/tmp/s", in_scratch("folder") gives "/tmp/s/folder". The lambda keeps the pointer,
// which is safe here because every call passes a string literal.
std::function<std::string(const fs::path&)> in_scratch(const char* name) {
  return [name](const fs::path& scratch) { return (scratch / name).string(); };
}
// Ignores the scratch folder; the text is copied into the lambda.
std::function<std::string(const fs::path&)> fixed(std::string text) {
  return [text](const fs::path&) { return text; };
}

// The last lambda turns each case's name into the test's suffix, such as
// Paths/ExecutableMissing.IsRefusedBeforeAnythingIsMade/AFolder.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecutableMissing,
    ::testing::Values(MissingCase{"AFolder", in_scratch("folder"), in_scratch("folder")},
                      MissingCase{"ALinkToAFolder", in_scratch("link to folder"), in_scratch("link to folder")},
                      MissingCase{"ADanglingLink", in_scratch("dangling link"), in_scratch("dangling link")},
                      MissingCase{"Nothing", in_scratch("vanto-local"), in_scratch("vanto-local")},
                      MissingCase{"Empty", fixed(""), fixed("")},
                      // Each byte that is not UTF-8 shown as U+FFFD.
                      MissingCase{"NotUtf8", fixed("/opt/\xff\xfe/vanto-local"),
                                  fixed("/opt/\uFFFD\uFFFD/vanto-local")}),
    [](const ::testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

// The file exists and starts with a shebang but has no execute permission. It gets past the
// missing-executable check, and the start itself then fails with EACCES, whose system text ends
// the error.
TEST(LaunchRefusal, ARuntimeThatCannotStartGivesTheSystemsTextAndNoWorkspace) {
  test_support::TempDir scratch;
  const fs::path not_executable = scratch / "vanto-local";
  // The temporary stream closes at the end of this statement, so the script is written before its
  // permissions change.
  std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
  // Replaces all permission bits: owner read and write only, no execute bit for anyone.
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  LaunchHarness harness(not_executable.string());
  ASSERT_TRUE(harness.started());

  auto launched = harness.launch("Refused.ufo");

  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Could not start the local process: Permission denied");
  // A failed start must still remove the workspace made just before it.
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
}

TEST(LaunchRefusal, AWorkspaceThatCannotBeMadeGivesTheSystemsTextAndStartsNothing) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  // The system's temporary folder is gone from under the shell.
  std::filesystem::remove_all(harness.temporary_folder());
  // Taken after the removal and just before the launch, so only processes the launch starts count
  // as new.
  const project_sessions_test::ChildrenBefore children_before;

  auto launched = harness.launch("NoWorkspace.ufo");

  ASSERT_FALSE(launched);
  // The system's own text, unchanged.
  EXPECT_EQ(launched.error(), "No such file or directory");
  EXPECT_TRUE(children_before.new_ones_left().empty()) << "the runtime was started";
  // The control records no "start" event either: a second sign that the runtime never ran.
  EXPECT_TRUE(harness.control().records({.event = "start"}).empty()) << "the runtime was started";
}

struct ThreadCase {
  const char* name;
  // Counted from 1 across calls to start_thread. The launch is expected to start the output reader
  // first and then the error forwarder.
  int failing_start;  // 1: the output reader's thread, 2: the error forwarder's
};

void PrintTo(const ThreadCase& c, std::ostream* out) { *out << c.name; }

class NoThread : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(NoThread, AbandonsTheRuntimeAndItsWorkspaceWithAText) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  // A runtime only killing ends: closing its input would not.
  harness.control().behave("NoThread.ufo", {{"on_stdin_eof", "ignore"}});
  // Counts every call to the injected starter; checked after the launch.
  int starts = 0;
  project_sessions::LaunchSettings settings;
  // The call numbered failing_start returns EAGAIN's system text as a failure; every other call
  // starts its body on a real detached thread. With failing_start 2, the reader is already running
  // when the launch must give up.
  settings.start_thread =
      [&starts, failing = GetParam().failing_start](std::move_only_function<void()> body) -> support::Status {
    if (++starts == failing) return support::fail(std::error_code(EAGAIN, std::system_category()).message());
    return project_sessions::start_detached_thread(std::move(body));
  };

  // Taken after the harness starts; the runtime that gets killed must also be reaped to drop out
  // of new_ones_left.
  const project_sessions_test::ChildrenBefore children_before;

  auto launched = harness.launch("NoThread.ufo", {}, settings);

  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Could not start a thread for the local process: Resource temporarily unavailable");
  // Equal to failing_start: the launch started no further thread after the failure.
  EXPECT_EQ(starts, GetParam().failing_start);
  EXPECT_TRUE(children_before.new_ones_left().empty()) << "the runtime was left running or unreaped";
  // The runtime ignores the end of its input, so a missing "exit" record together with no child
  // left means it was killed.
  EXPECT_TRUE(harness.control().records({.event = "exit", .key = "NoThread.ufo"}).empty())
      << "the runtime ended by itself instead of being killed";
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
}

INSTANTIATE_TEST_SUITE_P(Threads, NoThread,
                         ::testing::Values(ThreadCase{"ForTheOutputReader", 1}, ThreadCase{"ForTheErrorForwarder", 2}),
                         [](const ::testing::TestParamInfo<ThreadCase>& param) {
                           // Each case's name becomes the test's suffix.
                           return std::string(param.param.name);
                         });

}  // namespace
