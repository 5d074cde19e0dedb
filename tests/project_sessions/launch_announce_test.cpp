// Launches against the stand-in runtime, one per way its first line can go:
// the address it announces, or the text the launch answers, and what is left
// of a failed launch (nothing: the runtime killed and reaped, no workspace).

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "launch_harness.hpp"
#include "project_sessions/kill_local_runtime.hpp"
#include "removal_watch.hpp"
#include "runtime_sessions.hpp"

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

  auto launched = harness.launch(key, {}, {.announce_wait = c.wait});

  const auto pid = harness.runtime_pid(key);
  ASSERT_TRUE(pid.has_value()) << "the runtime did not start";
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
  EXPECT_TRUE(reaped(*pid)) << "the runtime was left running or unreaped";
  EXPECT_TRUE(harness.temporary_entries().empty()) << "the workspace folder is still there";
  if (!c.ends_by_itself) {
    EXPECT_TRUE(harness.control().records({.event = "exit", .key = key}).empty()) << "it ended by itself";
  }
  project_sessions_test::kill_if_running(*pid);
}

INSTANTIATE_TEST_SUITE_P(
    FirstLines, LaunchAnnounce,
    ::testing::Values(
        AnnounceCase{"Announces", Json::object()},
        AnnounceCase{"AnnouncesWithCrLf", {{"announce", {{"line", "Vanto local prototype: {url}\r"}}}}},
        AnnounceCase{"AnnouncesWithBlanksAround", {{"announce", {{"line", "Vanto local prototype:   {url} "}}}}},
        AnnounceCase{"ExitsWithoutOutput", {{"announce", {{"exit_without_output", 0}}}}, exited_before, patience,
                     true},
        AnnounceCase{"FailsWithoutOutput", {{"announce", {{"exit_without_output", 9}}}}, exited_before, patience,
                     true},
        AnnounceCase{"LogLineFirst", {{"announce", {{"line", "Starting server \u2026 please wait"}}}},
                     "Unexpected response from the local process: Starting server \u2026 please wait"},
        AnnounceCase{"ErrorLine", {{"announce", {{"line", "Project could not be opened: no fontinfo.plist\r"}}}},
                     "Project could not be opened: no fontinfo.plist"},
        AnnounceCase{"NotUtf8", {{"announce", {{"hex", "56616e746f20ff6c6f63616c0a"}}}},
                     "stream did not contain valid UTF-8"},
        AnnounceCase{"LocalhostAddress", {{"announce", {{"line", "Vanto local prototype: http://localhost:5000/"}}}},
                     "The local process returned an invalid address."},
        AnnounceCase{"EmptyHost", {{"announce", {{"line", "Vanto local prototype: http://:5000/"}}}}, "empty host"},
        AnnounceCase{"SlowAnnounce", {{"announce", {{"delay_ms", 20000}}}}, not_in_time, 300ms},
        // Not a line until its line feed, or the end of the stream, comes.
        AnnounceCase{"LineNeverEnded",
                     {{"announce", {{"hex", "56616e746f206c6f63616c2070726f746f747970653a20"}}}},
                     not_in_time,
                     300ms}),
    [](const ::testing::TestParamInfo<AnnounceCase>& param) { return std::string(param.param.name); });

TEST(LaunchFailure, KillsTheRuntimeBeforeItsWorkspaceGoes) {
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  // Late enough for the watch below to be armed first.
  harness.control().behave("Order.ufo",
                           {{"announce", {{"delay_ms", 2000}, {"line", "not an address"}}}, {"on_stdin_eof", "ignore"}});
  auto launching = std::async(std::launch::async, [&] { return harness.launch("Order.ufo"); });

  auto started = harness.control().wait_for({.event = "start", .key = "Order.ufo"});
  ASSERT_TRUE(started.has_value());
  const int pid = started->at("pid").get<int>();
  const std::filesystem::path workspace =
      std::filesystem::path(started->at("family_destination").get<std::string>()).parent_path();
  bool removed = false;
  bool runtime_gone_first = false;
  project_sessions_test::before_removal_of(workspace, [&] {
    removed = true;
    runtime_gone_first = reaped(pid);
  });
  auto launched = launching.get();
  project_sessions_test::stop_watching_removals();

  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Unexpected response from the local process: not an address");
  ASSERT_TRUE(removed) << "the workspace was not removed, or not through remove()";
  EXPECT_TRUE(runtime_gone_first) << "the workspace went while the runtime still ran";
  project_sessions_test::kill_if_running(pid);
}

}  // namespace
