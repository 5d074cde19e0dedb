// A launched runtime's later output: what it prints after its address never
// holds it up, its standard error reaches the shell's, and runtimes started
// one after another hold none of each other's pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "launch_harness.hpp"
#include "project_sessions/runtime/kill_local_runtime.hpp"
#include "project_sessions/runtime_sessions.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "test_pipes.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions_test::Json;
using project_sessions_test::LaunchHarness;
using project_sessions_test::patience;

TEST(LaunchedRuntime, KeepsServingWhileFloodingItsOutput) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  harness.control().behave("Flood.ufo", {{"flood_lines", 100000}});
  auto launched = harness.launch("Flood.ufo");
  ASSERT_TRUE(launched) << launched.error();
  project_sessions_test::KillAtEnd kill_at_end(launched->child);

  auto flooded = harness.control().wait_for({.event = "flooded", .key = "Flood.ufo"});
  ASSERT_TRUE(flooded.has_value()) << "the runtime is stuck writing its output";
  EXPECT_EQ(flooded->at("lines"), 100000) << "its output was closed on it";
  EXPECT_EQ(project_sessions_test::home_page_status(launched->address), 200);
}

TEST(LaunchedRuntimes, StoppingOneEndsItAtOnceWhileTheOtherRuns) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  auto first = harness.launch("First.ufo");
  ASSERT_TRUE(first) << first.error();
  project_sessions_test::KillAtEnd kill_first(first->child);
  auto second = harness.launch("Second.ufo");
  ASSERT_TRUE(second) << second.error();
  project_sessions_test::KillAtEnd kill_second(second->child);
  project_sessions::LocalSession session(std::move(first->child), "editor-1", LaunchHarness::project("First.ufo"),
                                         first->address, std::move(first->workspace));

  // Ends as soon as its input closes, unless the second runtime holds a copy
  // of the pipe's writing end: then the stop gives up after its 5 seconds.
  project_sessions::stop_local_session(session);

  auto first_ended = session.child.try_wait();
  ASSERT_TRUE(first_ended) << first_ended.error();
  EXPECT_EQ(*first_ended, std::optional<int>(0)) << "the first runtime never saw its input end";
  auto second_ended = second->child.try_wait();
  ASSERT_TRUE(second_ended) << second_ended.error();
  EXPECT_FALSE(second_ended->has_value()) << "the second runtime ended too";
  EXPECT_EQ(project_sessions_test::home_page_status(second->address), 200);
}

// The shell's standard error for one run of a launch, set up in a child
// process of the test (a death test), where fd 2 is the test's to change.
struct StderrCase {
  const char* name;
  // Opens what fd 2 becomes; `file` is a path the case may use.
  std::function<int(const fs::path& file)> open;
  bool forwarded_bytes_readable;  // fd 2 is `file`, which must end up holding the runtime's bytes
};

void PrintTo(const StderrCase& c, std::ostream* out) { *out << c.name; }

int say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
  return 1;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs in the child process; its exit code is the verdict.
int launch_with_stderr(const StderrCase& c) {
  test_support::TempDir scratch;
  const fs::path file = scratch / "stderr";
  const int replacement = c.open(file);
  if (replacement < 0 || ::dup2(replacement, STDERR_FILENO) == -1) return say("cannot replace standard error");
  ::close(replacement);

  // Megabytes, far more than a pipe holds, and bytes that are not text.
  const std::string text = "font warning: " + std::string(3 << 20, 'w') + "\n";
  const std::string bytes_hex = "00fffe0a";
  const std::string expected = text + std::string("\x00\xff\xfe\n", 4);
  int verdict = 0;
  {
    LaunchHarness harness;
    if (!harness.started()) return say("no application");
    harness.control().behave("Errors.ufo", {{"stderr_text", text}, {"stderr_bytes", bytes_hex}});
    auto launched = harness.launch("Errors.ufo");
    if (!launched) return say(launched.error().c_str());
    auto written = harness.control().wait_for({.event = "stderr_written", .key = "Errors.ufo"});
    if (!written) {
      verdict = say("the runtime is stuck writing its standard error");
    } else if (written->at("complete") != true) {
      verdict = say("the runtime's standard error was closed on it");
    } else if (project_sessions_test::home_page_status(launched->address) != 200) {
      verdict = say("the runtime no longer serves");
    } else if (c.forwarded_bytes_readable &&
               !project_sessions_test::eventually([&] { return contents(file).size() >= expected.size(); },
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(patience))) {
      verdict = say("the runtime's standard error did not all reach the shell's");
    } else if (c.forwarded_bytes_readable && contents(file) != expected) {
      verdict = say("the shell's standard error holds other bytes than the runtime's");
    }
    project_sessions::kill_local_runtime(launched->child);
  }
  return verdict;
}

class LaunchedRuntimeStderr : public ::testing::TestWithParam<StderrCase> {};

TEST_P(LaunchedRuntimeStderr, IsPassedOnOrDrainedAndTheRuntimeKeepsServing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(launch_with_stderr(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    ShellStderr, LaunchedRuntimeStderr,
    ::testing::Values(
        StderrCase{"AFile",
                   [](const fs::path& file) { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }, true},
        // Every write fails (ENOSPC).
        StderrCase{"Full", [](const fs::path&) { return ::open("/dev/full", O_WRONLY); }, false},
        // Writes fail as on a closed standard error (EBADF), yet nothing else
        // can be opened in its place meanwhile.
        StderrCase{"Closed", [](const fs::path&) { return ::open("/dev/null", O_RDONLY); }, false}),
    [](const ::testing::TestParamInfo<StderrCase>& param) { return std::string(param.param.name); });

}  // namespace
