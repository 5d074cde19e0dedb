// Relays an editor page gives up while they wait behind the cap on its
// runtime's connections, on the GTK platform against the stand-in runtime:
// with as many requests held by the runtime as the cap lets through and
// POSTs queued behind them, neither an abort of every fetch nor the
// project's close lets one of the POSTs reach the runtime, though the held
// requests' ends free connections for them. The runtime's records witness
// what reached it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

// As many requests as the runtime's share of connections lets through: the
// program raises its soft descriptor limit to the hard one at its start and
// sizes the share from that.
std::size_t runtime_share() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return project_sessions::runtime_connection_budget(limit.rlim_max).per_runtime;
}
const int held_count = static_cast<int>(runtime_share());
constexpr int queued_count = 300;

class RelayGivenUpTest : public StandInRuntimeTest {
 protected:
  void SetUp() override {
    StandInRuntimeTest::SetUp();
    if (HasFatalFailure()) return;
    // The runtime outlives the close, so that what reaches it afterwards is seen.
    control_.behave("Deaf.ufo", {{"on_stdin_eof", "ignore"}});
    const fs::path project = temp_ / "projects" / "Deaf.ufo";
    fs::create_directories(project);
    const std::size_t from = app_->line_count();
    const Json opened = in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                Json(fs::canonical(project).string()).dump() + " });");
    ASSERT_EQ(opened, Json(nullptr));
    const auto started = control_.wait_for({.event = "start", .key = "Deaf.ufo"});
    ASSERT_TRUE(started);
    pid_ = (*started)["pid"].get<int>();
    const auto announced = control_.wait_for({.event = "announced", .key = "Deaf.ufo"});
    ASSERT_TRUE(announced);
    runtime_ = (*announced)["url"].get<std::string>();
    while (runtime_.ends_with('/')) runtime_.pop_back();
    ASSERT_TRUE(app_->wait_for_loaded("editor-1", from, "vanto-editor://localhost"));
  }

  void TearDown() override {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    StandInRuntimeTest::TearDown();
  }

  // The connections open at the runtime, this question's own among them;
  // -1 when it cannot tell.
  int open_runtime_connections() {
    const auto client = test_support::http::direct_client();
    if (!client) return -1;
    const auto answer = client->send(test_support::http::plain_request("GET", runtime_ + "/connections"));
    if (!answer || answer->status != 200) return -1;
    return Json::parse(answer->body, nullptr, false).value("open", -1);
  }

  std::size_t requests_with(const std::string& query) {
    std::size_t count = 0;
    for (const Json& record : control_.records({.event = "request", .pid = pid_}))
      count += record["target"].get<std::string>().find(query) != std::string::npos;
    return count;
  }

  // The held GETs, then the POSTs queued behind them, each with a body of
  // its own; every fetch answers to window.controller.
  void fire_held_and_queued() {
    const Json fired = in_page("editor-1", "const held = " + std::to_string(held_count) +
                                               ", queued = " + std::to_string(queued_count) + ";" + R"js(
      window.controller = new AbortController();
      window.aborted = 0;
      const note = (error) => { if (error.name === 'AbortError') window.aborted++; };
      const signal = window.controller.signal;
      for (let i = 0; i < held; i++) fetch('/never?held=' + i, { signal }).catch(note);
      for (let i = 0; i < queued; i++)
        fetch('/never?queued=' + i, { method: 'POST', body: 'glyph ' + i, signal }).catch(note);
      return held + queued;
    )js");
    ASSERT_EQ(fired, held_count + queued_count);
    ASSERT_TRUE(test_support::eventually([&] { return requests_with("held=") == static_cast<std::size_t>(held_count); },
                                         std::chrono::seconds(60)))
        << requests_with("held=") << " of the held requests reached the runtime";
  }

  // Once every connection the relays opened has closed, all that was sent
  // on them has been read and recorded.
  void expect_no_queued_request_reached_the_runtime(int connections_before) {
    int open = -1;
    EXPECT_TRUE(test_support::eventually(
        [&] {
          open = open_runtime_connections();
          return open >= 0 && open <= connections_before;
        },
        std::chrono::seconds(60)))
        << open << " connections open at the runtime, " << connections_before << " before";
    EXPECT_EQ(requests_with("queued="), 0U) << "given up, yet sent";
  }

  std::string runtime_;
  int pid_ = 0;
};

TEST_F(RelayGivenUpTest, QueuedFetchesThePageAbortsWithTheHeldOnesNeverReachTheRuntime) {
  const int before = open_runtime_connections();
  ASSERT_GE(before, 1);
  ASSERT_NO_FATAL_FAILURE(fire_held_and_queued());
  EXPECT_EQ(requests_with("queued="), 0U) << "sent past the cap";

  ASSERT_EQ(in_page("editor-1", "window.controller.abort(); return true;"), Json(true));
  EXPECT_TRUE(test_support::eventually([&] {
    return in_page("editor-1", "return window.aborted;") == Json(held_count + queued_count);
  })) << in_page("editor-1", "return window.aborted;");
  expect_no_queued_request_reached_the_runtime(before);
}

TEST_F(RelayGivenUpTest, QueuedFetchesOfAProjectThatClosesNeverReachTheRuntime) {
  const int before = open_runtime_connections();
  ASSERT_GE(before, 1);
  ASSERT_NO_FATAL_FAILURE(fire_held_and_queued());

  const std::size_t from = app_->line_count();
  auto delivered = app_->command({{"invoke",
                                   {{"webview", "editor-1"},
                                    {"page_url", "vanto-editor://localhost/"},
                                    {"name", "close_project"},
                                    {"args", Json::object()}}}});
  ASSERT_TRUE(delivered) << delivered.error();
  const auto closed =
      app_->wait_for_json([](const Json& line) { return line.contains("invoked"); }, answer_limit, from);
  ASSERT_TRUE(closed);
  ASSERT_EQ((*closed)["value"], Json(nullptr)) << *closed;
  expect_no_queued_request_reached_the_runtime(before);
}

}  // namespace
}  // namespace e2e
