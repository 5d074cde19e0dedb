// Launches against the stand-in runtime, one per way its first line can go:
// the address it announces, or the text the launch answers, and what is left
// of a failed launch (nothing: the runtime killed and reaped, no workspace).
// A short wait may run out before the stand-in has recorded anything, so
// what is left is judged by this program's children, not by the records.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "launch_harness.hpp"
#include "project_sessions/removal_watch.hpp"
#include "project_sessions/runtime/kill_local_runtime.hpp"
#include "project_sessions/runtime/read_local_address.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

using namespace std::chrono_literals;
using project_sessions_test::Json;
using project_sessions_test::LaunchHarness;
using project_sessions_test::patience;
using project_sessions_test::reaped;

constexpr const char* exited_before = "The local process exited before reporting its address.";
constexpr const char* not_in_time = "The local process did not report its address within 45 seconds.";

struct AnnounceCase {
  const char* name;
  Json behaviour;
  // None: the launch succeeds with the address the stand-in announced.
  std::optional<std::string> error = std::nullopt;
  // Long by default, so that an answer that comes at once came because of the
  // runtime, never because the wait ran out.
  std::chrono::milliseconds wait = patience;
  // The runtime ends by itself before any kill could reach it.
  bool ends_by_itself = false;
};

void PrintTo(const AnnounceCase& c, std::ostream* out) { *out << c.name; }

class LaunchAnnounce : public ::testing::TestWithParam<AnnounceCase> {};

TEST_P(LaunchAnnounce, GivesTheAddressOrTheTextAndLeavesNothingBehindAFailure) {
  const AnnounceCase& c = GetParam();
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  const std::string key = std::string(c.name) + ".ufo";
  Json behaviour = c.behaviour;
  // A runtime only killing ends: closing its input would not.
  behaviour["on_stdin_eof"] = "ignore";
  harness.control().behave(key, behaviour);

  const project_sessions_test::ChildrenBefore children_before;

  auto launched = harness.launch(key, {}, {.announce_wait = c.wait});

  if (!c.error) {
    ASSERT_TRUE(launched) << launched.error();
    project_sessions_test::KillAtEnd kill_at_end(launched->child);
    auto announced = harness.control().records({.event = "announced", .key = key});
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(launched->address.href(), announced[0].at("url").get<std::string>());
    EXPECT_EQ(project_sessions_test::home_page_status(launched->address), 200);
    return;
  }
  ASSERT_FALSE(launched) << "launched at " << launched->address.href();
  EXPECT_EQ(launched.error(), *c.error);
  const auto left = children_before.new_ones_left();
  EXPECT_TRUE(left.empty()) << "the runtime was left running or unreaped";
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
  if (!c.ends_by_itself) {
    EXPECT_TRUE(harness.control().records({.event = "exit", .key = key}).empty()) << "it ended by itself";
  }
  for (int child : left) project_sessions_test::kill_if_running(child);
}

INSTANTIATE_TEST_SUITE_P(
    FirstLines, LaunchAnnounce,
    ::testing::Values(
        AnnounceCase{"Announces", Json::object()},
        AnnounceCase{"AnnouncesWithCrLf", {{"announce", {{"line", "Vanto local prototype: {url}\r"}}}}},
        AnnounceCase{"AnnouncesWithBlanksAround", {{"announce", {{"line", "Vanto local prototype:   {url} "}}}}},
        AnnounceCase{"ExitsWithoutOutput", {{"announce", {{"exit_without_output", 0}}}}, exited_before, patience, true},
        AnnounceCase{"FailsWithoutOutput", {{"announce", {{"exit_without_output", 9}}}}, exited_before, patience, true},
        AnnounceCase{"LogLineFirst",
                     {{"announce", {{"line", "Starting server \u2026 please wait"}}}},
                     "Unexpected response from the local process: Starting server \u2026 please wait"},
        AnnounceCase{"ErrorLine",
                     {{"announce", {{"line", "Project could not be opened: no fontinfo.plist\r"}}}},
                     "Project could not be opened: no fontinfo.plist"},
        AnnounceCase{
            "NotUtf8", {{"announce", {{"hex", "56616e746f20ff6c6f63616c0a"}}}}, "stream did not contain valid UTF-8"},
        AnnounceCase{"LocalhostAddress",
                     {{"announce", {{"line", "Vanto local prototype: http://localhost:5000/"}}}},
                     "The local process returned an invalid address."},
        AnnounceCase{"EmptyHost", {{"announce", {{"line", "Vanto local prototype: http://:5000/"}}}}, "empty host"},
        // A log line past the reader's limit: cut, and still the text for any other line.
        AnnounceCase{
            "TooLongLine",
            {{"announce", {{"line", std::string(100000, 'x')}}}},
            "Unexpected response from the local process: " + std::string(project_sessions::first_line_limit, 'x')},
        AnnounceCase{"SlowAnnounce", {{"announce", {{"delay_ms", 20000}}}}, not_in_time, 300ms},
        // Not a line until its line feed, or the end of the stream, comes.
        AnnounceCase{"LineNeverEnded",
                     {{"announce", {{"hex", "56616e746f206c6f63616c2070726f746f747970653a20"}}}},
                     not_in_time,
                     300ms}),
    [](const ::testing::TestParamInfo<AnnounceCase>& param) { return std::string(param.param.name); });

// The wait is not cut short: a silent runtime is given up on no sooner than
// the wait ends. The wait is the launch's setting; open_project's is checked
// in open_project_test.
TEST(LaunchFailure, WaitsTheWholeAnnounceWaitBeforeGivingUp) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  harness.control().behave("Quiet.ufo", {{"announce", {{"delay_ms", 60000}}}, {"on_stdin_eof", "ignore"}});
  const auto wait = 3s;

  const auto started = std::chrono::steady_clock::now();
  auto launched = harness.launch("Quiet.ufo", {}, {.announce_wait = wait});
  const auto waited = std::chrono::steady_clock::now() - started;

  ASSERT_FALSE(launched) << "launched at " << launched->address.href();
  EXPECT_EQ(launched.error(), not_in_time);
  EXPECT_GE(waited, wait);
}

TEST(LaunchSettings, TheProgramWaitsFortyFiveSecondsForTheAnnounceLine) {
  EXPECT_EQ(project_sessions::LaunchSettings{}.announce_wait, std::chrono::seconds(45));
}

TEST(LaunchFailure, KillsTheRuntimeBeforeItsWorkspaceGoes) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  harness.control().behave("Order.ufo", {{"announce", {{"line", "not an address"}}}, {"on_stdin_eof", "ignore"}});
  // The workspace is the only thing in the private temporary folder, and the
  // first removal there is the first step of deleting it.
  std::optional<int> pid;
  bool runtime_gone_first = false;
  project_sessions_test::before_removal_inside(harness.temporary_folder(), [&] {
    pid = harness.runtime_pid("Order.ufo");
    runtime_gone_first = pid && reaped(*pid);
  });
  auto launched = harness.launch("Order.ufo");
  project_sessions_test::stop_watching_removals();

  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Unexpected response from the local process: not an address");
  ASSERT_TRUE(pid.has_value()) << "nothing in the workspace was removed through remove(), or the runtime never ran";
  EXPECT_TRUE(runtime_gone_first) << "the workspace went while the runtime still ran";
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
  project_sessions_test::kill_if_running(*pid);
}

}  // namespace

namespace {

// The runtime closes its standard output before it has said anything, but
// runs on: the launch answers as soon as the output closes, and the runtime,
// which would otherwise never end, is killed and reaped.
TEST(LaunchFailure, ARuntimeThatClosesItsOutputEarlyIsKilled) {
  test_support::TempDir scratch;
  const std::filesystem::path runtime = scratch / "vanto-local";
  const std::filesystem::path pid_file = scratch / "pid";
  std::ofstream(runtime) << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\nexec >&-\nexec sleep 60\n";
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  LaunchHarness harness(runtime.string());
  ASSERT_TRUE(harness.started());

  auto launched = harness.launch("Closed.ufo");

  int pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0) << "the runtime did not start";
  project_sessions_test::KillPidAtEnd kill_at_end(pid);
  ASSERT_FALSE(launched) << "launched at " << launched->address.href();
  EXPECT_EQ(launched.error(), exited_before);
  EXPECT_TRUE(reaped(pid)) << "the runtime was left running or unreaped";
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
}

}  // namespace
