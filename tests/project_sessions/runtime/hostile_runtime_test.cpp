// Runtimes that die at each step of the open road, flood their output or pay
// no attention to their input, through the whole shell on the headless
// platform: every command and every relayed request answers, and once the
// session is gone no thread, pipe, socket or process handle is left behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "common/text_forms.hpp"
#include "editor_page_requests.hpp"
#include "process_footprint.hpp"
#include "project_sessions/captured_stderr.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime/read_local_address.hpp"
#include "project_sessions/runtime_sessions.hpp"
#include "project_sessions/stalled_stderr.hpp"

namespace project_sessions_test {
namespace {

using test_support::local_runtime::Json;
using testing::StartsWith;

using test_support::hex_of;

// True once the runtime (a child of this program) can be reaped or has been:
// its /proc state turns to zombie while its other threads are still ending,
// and until they have, the shell still finds it running.
bool runtime_ended(int pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

// Opens a project whose runtime behaves well, relays one request and closes
// it: the blocking pool, the transport and the runtime's threads have all
// been used once before a footprint is taken.
void warm_up(ProjectShell& shell) {
  const SessionView session = open_project_in(shell, "launcher-3", "Warm.ufo");
  auto pending = editor_get(shell, session.editor, "/small");
  ASSERT_EQ(status_of(pending), 200);
  ASSERT_EQ(shell.close(session.editor), "null");
  ASSERT_TRUE(eventually([&] { return !process_running(session.pid); }));
}

class HostileRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell_.start());
    warm_up(shell_);
  }

  Footprint settled() { return settled_footprint(shell_.app()); }

  // One project at a time reuses the editor transport's last transfer, which
  // keeps no connection beyond that of its latest request.
  void expect_back_to(const Footprint& before, std::size_t kept_sockets = 0) {
    const Footprint after = footprint_back_to(shell_.app(), before, kept_sockets);
    EXPECT_TRUE(is_back_to(after, before, kept_sockets)) << "after: " << after << "\nbefore: " << before;
  }

  ProjectShell shell_;
};

struct FailedOpen {
  std::string name;
  Json behaviour;
  std::string answer;
};

TEST_F(HostileRuntime, ARuntimeThatDiesBeforeItsAddressIsCompleteFailsTheOpenAndLeavesNothing) {
  const std::string endless_line(2 * 1024 * 1024, 'x');
  const std::vector<FailedOpen> cases = {
      {"Silent.ufo",
       {{"announce", {{"exit_without_output", 7}}}},
       "error: The local process exited before reporting its address."},
      {"Partial.ufo",
       {{"announce", {{"hex", hex_of("Vanto local proto")}}}, {"crash_after_ms", 0}},
       "error: Unexpected response from the local process: Vanto local proto"},
      // Two mebibytes without a line feed: the line is cut where the reader
      // stops keeping it, and the open fails at once with that much of it.
      {"Endless.ufo",
       {{"announce", {{"hex", hex_of(endless_line)}}}},
       "error: Unexpected response from the local process: " + std::string(project_sessions::first_line_limit, 'x')},
  };
  const Footprint before = settled();
  for (const FailedOpen& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.control().behave(c.name, c.behaviour);
    const std::string answer = shell_.open("launcher-1", shell_.make_ufo(c.name));
    EXPECT_EQ(answer.size(), c.answer.size());
    EXPECT_TRUE(answer == c.answer) << answer.substr(0, 200);
    EXPECT_THAT(shell_.sessions(), testing::IsEmpty());
    const auto started = shell_.control().wait_for({.event = "start", .key = c.name});
    ASSERT_TRUE(started);
    EXPECT_TRUE(eventually([&] { return !process_running(started->at("pid").get<int>()); }));
    expect_back_to(before);
  }
  // The program still answers: a well-behaved project opens in the same window.
  EXPECT_EQ(shell_.open("launcher-1", shell_.make_ufo("After.ufo")), "null");
}

// A runtime that announced and then died, at each later step: the command or
// the relayed request under way answers with its error or a bare status, the
// session stays until the page closes it, and closing it leaves nothing.
struct LaterDeath {
  std::string name;
  Json behaviour;
  std::string command;  // the editor's command made while it dies; empty: a relayed request
  std::string path;     // the relayed request's path
  int status;           // what that request answers
  bool dead_before;     // the runtime has ended before the request is made
};

TEST_F(HostileRuntime, ARuntimeThatDiesAfterAnnouncingFailsWhatIsUnderWayAndTheCloseLeavesNothing) {
  const std::string token = "AbCdEfGhIjKlMnOpQrStUvWx-_0";
  const std::vector<LaterDeath> cases = {
      {"Announced.ufo", {{"crash_after_ms", 0}}, "", "/echo", 503, true},
      {"InExchange.ufo", {{"exit_on_request", "/api/download/.*"}}, "save_export", "", 0, false},
      {"InRelay.ufo", {{"exit_on_request", "/echo/die"}}, "", "/echo/die", 502, false},
  };
  const Footprint before = settled();
  for (const LaterDeath& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.control().behave(c.name, c.behaviour);
    const SessionView session = open_project_in(shell_, "launcher-1", c.name);
    if (c.dead_before) {
      ASSERT_TRUE(eventually([&] { return runtime_ended(session.pid); }));
    }
    if (c.command.empty()) {
      auto pending = editor_get(shell_, session.editor, c.path);
      EXPECT_EQ(status_of(pending), c.status);
    } else {
      EXPECT_THAT(shell_.call(session.editor, c.command, {{"token", token}, {"format", "otf"}, {"name", "Sans"}}),
                  StartsWith("error: error sending request for url (" + session.address + "api/download/" + token));
    }
    EXPECT_TRUE(eventually([&] { return runtime_ended(session.pid); }));
    // Nothing more reaches the dead runtime, and the session waits for its page.
    auto later = editor_get(shell_, session.editor, "/echo");
    EXPECT_EQ(status_of(later), 503);
    ASSERT_TRUE(shell_.session_in("launcher-1"));

    EXPECT_EQ(shell_.close(session.editor), "null");
    EXPECT_THAT(shell_.sessions(), testing::IsEmpty());
    expect_back_to(before);
  }
}

TEST_F(HostileRuntime, ARuntimeFloodingBothOutputsKeepsServingAndTheProgramAnswers) {
  CapturedStderr errors;
  const Footprint before = settled();
  // About 15 MB of lines on standard output and 2 MiB without a line feed
  // on standard error, both far beyond any pipe's buffer.
  shell_.control().behave("Flood.ufo", {{"flood_lines", 500000}, {"stderr_text", std::string(2 * 1024 * 1024, 'e')}});
  const SessionView session = open_project_in(shell_, "launcher-1", "Flood.ufo");
  for (int i = 0; i < 20; ++i) {
    auto pending = editor_get(shell_, session.editor, "/small");
    EXPECT_EQ(status_of(pending), 200);
  }
  EXPECT_EQ(shell_.call("launcher-2", "no_such_command"), "error: Command no_such_command not found");
  EXPECT_TRUE(shell_.control().wait_for({.event = "flooded", .pid = session.pid}));
  const auto written = shell_.control().wait_for({.event = "stderr_written", .pid = session.pid});
  ASSERT_TRUE(written);
  EXPECT_EQ(written->at("complete"), true);
  std::printf("resident while flooded: %zu KiB (before: %zu KiB)\n", footprint_of(shell_.app()).resident_bytes / 1024,
              before.resident_bytes / 1024);

  EXPECT_EQ(shell_.close(session.editor), "null");
  expect_back_to(before);
  // Every byte passed on; the shell's own lines may fall between its blocks.
  const std::string passed_on = errors.text();
  EXPECT_EQ(std::count(passed_on.begin(), passed_on.end(), 'e'), 2 * 1024 * 1024);
}

// The program's standard error a pipe that nobody reads, and full. A project
// opened then has its diagnostic line to write there, and its runtime's
// error output to pass on; nothing waits for either (the passing on waits
// for room on the runtime's own thread), so the open answers, and so do the
// relays and commands that take the session map after it. The line is not
// lost: once the pipe is read, it comes.
//
// The first step left unanswered ends the test: every later one would wait
// its own full limit for the same held map. The pipe is let go as the test
// ends, before the shell's teardown, so a write still waiting on it fails
// and lets the shell end.
TEST_F(HostileRuntime, AStandardErrorNobodyReadsHoldsUpNoCommand) {
  StalledStderr stalled;
  ASSERT_TRUE(stalled.fill());
  shell_.control().behave("Loud.ufo", {{"stderr_text", std::string(1024 * 1024, 'e')}});
  const std::string held = "; the shell waits while standard error takes nothing";

  // Nothing here reads the map itself: a map held for ever would hold the
  // test too, before it could read the pipe.
  ASSERT_EQ(shell_.open("launcher-1", shell_.make_ufo("Loud.ufo")), "null") << "the open" << held;
  const auto loud_editors = children_of(shell_.platform(), "launcher-1");
  ASSERT_EQ(loud_editors.size(), 1u);
  auto relayed = editor_get(shell_, loud_editors.front(), "/small");
  ASSERT_EQ(status_of(relayed), 200) << "the relay" << held;
  ASSERT_EQ(shell_.open("launcher-2", shell_.make_ufo("Quiet.ufo")), "null") << "the second open" << held;
  ASSERT_EQ(shell_.close(loud_editors.front()), "null") << "the close" << held;

  // Read until both lines have come (the runtime's output ended with it).
  const auto passed_on = [&] {
    const std::string& text = stalled.drain();
    const auto has_line_of = [&](const std::string& project) {
      const auto announced = shell_.control().records({.event = "announced", .key = project});
      return announced.size() == 1 &&
             text.find("Vanto local diagnostic URL: " + announced[0]["url"].get<std::string>() + "\n") !=
                 std::string::npos;
    };
    return has_line_of("Loud.ufo") && has_line_of("Quiet.ufo");
  };
  EXPECT_TRUE(eventually(passed_on)) << "read: " << stalled.drain().size() << " bytes";
  const auto quiet_editors = children_of(shell_.platform(), "launcher-2");
  ASSERT_EQ(quiet_editors.size(), 1u);
  EXPECT_EQ(shell_.close(quiet_editors.front()), "null");
}

// A runtime that pays no attention to its closed input and never answers a
// relayed request: the close ends the session after its wait and leaves the
// runtime running; the request under way is answered 502 by the close.
TEST_F(HostileRuntime, ACloseCompletesBesideARuntimeThatIgnoresItsInputAndNeverAnswers) {
  const Footprint before = settled();
  shell_.control().behave("Deaf.ufo", {{"on_stdin_eof", "ignore"}});
  const SessionView session = open_project_in(shell_, "launcher-1", "Deaf.ufo");
  KillPidAtEnd cleanup(session.pid);
  auto never = editor_get(shell_, session.editor, "/never");
  ASSERT_TRUE(shell_.control().wait_for({.event = "request", .pid = session.pid}));

  EXPECT_EQ(shell_.close(session.editor), "null");
  EXPECT_THAT(shell_.sessions(), testing::IsEmpty());
  EXPECT_TRUE(shell_.control().wait_for({.event = "stdin_eof", .pid = session.pid}));
  EXPECT_EQ(status_of(never), 502);
  EXPECT_TRUE(process_running(session.pid)) << "a stop never terminates the runtime";

  kill_if_running(session.pid);
  expect_back_to(before);
}

// At exit every runtime's input closes at once and all share one wait: the
// runtime stopped second has seen its end of input before the first, which
// takes two seconds to end after its own, has ended.
TEST(HostileRuntimeExit, ClosesEveryRuntimesInputBeforeWaitingForAny) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  shell.control().behave("Slow.ufo", {{"on_stdin_eof", {{"exit_after_ms", 2000}}}});
  shell.control().behave("Deaf.ufo", {{"on_stdin_eof", "ignore"}});
  // The map is ordered by window label: "launcher" is stopped first.
  const SessionView slow = open_project_in(shell, "launcher", "Slow.ufo");
  const SessionView deaf = open_project_in(shell, "launcher-1", "Deaf.ufo");
  KillPidAtEnd cleanup(deaf.pid);
  auto never = editor_get(shell, deaf.editor, "/never");
  ASSERT_TRUE(shell.control().wait_for({.event = "request", .pid = deaf.pid}));

  shell.app().exit(0);
  EXPECT_EQ(status_of(never), 502) << "the exit left a relay unanswered";
  ASSERT_TRUE(eventually([&] { return shell.harness().ended(); }, std::chrono::seconds(30)));
  std::vector<std::string> order;
  for (const Json& record : shell.control().records()) {
    const int pid = record.at("pid").get<int>();
    const std::string event = record.at("event").get<std::string>();
    if ((pid == slow.pid && event == "exit") || (pid == deaf.pid && event == "stdin_eof"))
      order.push_back(record.at("key").get<std::string>() + " " + event);
  }
  EXPECT_THAT(order, testing::ElementsAre("Deaf.ufo stdin_eof", "Slow.ufo exit"));
  EXPECT_TRUE(process_running(deaf.pid));
}

}  // namespace
}  // namespace project_sessions_test
