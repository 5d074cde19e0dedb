// Load through the whole shell on the headless platform: many editor pages'
// relayed requests at once while projects open and close beside them, and a
// thousand commands in flight from several windows. Every request and every
// call answers, and afterwards threads and descriptors are back where they
// were. Resident memory is printed, not judged.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "editor_page_requests.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "process_footprint.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

using support::Json;

std::vector<framework::Label> windows_numbered(int count) {
  std::vector<framework::Label> labels = {"launcher"};
  for (int i = 1; i <= count; ++i) labels.push_back("launcher-" + std::to_string(i));
  return labels;
}

// One project opened, used and closed in the window, so that the pools and
// the transport have been used before a footprint is taken.
void warm_up(ProjectShell& shell, const framework::Label& window) {
  const SessionView session = open_project_in(shell, window, "Warm.ufo");
  auto pending = editor_get(shell, session.editor, "/small");
  ASSERT_EQ(status_of(pending), 200);
  ASSERT_EQ(shell.close(session.editor), "null");
  ASSERT_TRUE(eventually([&] { return !process_running(session.pid); }));
}

void print_resident(const char* when, const Footprint& footprint) {
  std::printf("resident %s: %zu KiB\n", when, footprint.resident_bytes / 1024);
}

constexpr int project_windows = 8;
constexpr int requests_per_page = 8;  // 64 at once
constexpr int rounds = 3;

TEST(RuntimeLoad, SixtyFourRelayedRequestsAtOnceBesideOpensAndClosesAllAnswerAndLeaveNothing) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, windows_numbered(project_windows)));
  warm_up(shell, "launcher");
  const Footprint before = settled_footprint(shell.app());
  print_resident("before", before);

  const std::vector<std::string> paths = {"/echo/a", "/small", "/answer?status=404&body=x", "/big"};
  for (int round = 0; round < rounds; ++round) {
    std::vector<SessionView> sessions;
    for (int i = 1; i <= project_windows; ++i)
      sessions.push_back(
          open_project_in(shell, "launcher-" + std::to_string(i), "Load" + std::to_string(round * 10 + i) + ".ufo"));

    std::vector<std::future<framework::SchemeResponse>> pending;
    std::vector<int> expected;
    for (int n = 0; n < requests_per_page; ++n) {
      for (const SessionView& session : sessions) {
        pending.push_back(editor_get(shell, session.editor, paths[n % paths.size()]));
        expected.push_back(n % paths.size() == 2 ? 404 : 200);
      }
    }
    // While they are under way, the last window's project closes and another
    // opens there: its requests answer whatever they meet, but they answer.
    const SessionView& leaving = sessions.back();
    EXPECT_EQ(shell.close(leaving.editor), "null");
    const SessionView replacing = open_project_in(shell, leaving.window, "Again" + std::to_string(round) + ".ufo");

    for (std::size_t i = 0; i < pending.size(); ++i) {
      const int status = status_of(pending[i]);
      if (i % project_windows == project_windows - 1) {
        EXPECT_THAT(status, testing::AnyOf(200, 404, 502, 503)) << "request " << i;
      } else {
        EXPECT_EQ(status, expected[i]) << "request " << i;
      }
    }
    sessions.back() = replacing;
    for (const SessionView& session : sessions) EXPECT_EQ(shell.close(session.editor), "null");
  }
  EXPECT_THAT(shell.sessions(), testing::IsEmpty());
  // The editor transport keeps up to 64 transfers for reuse, each with the
  // connection of its latest request and libcurl's wake-up socket pair;
  // everything else is back as it was.
  constexpr std::size_t sockets_per_kept_transfer = 3;
  const std::size_t kept_sockets = editor_protocol::editor_kept_connections * sockets_per_kept_transfer;
  const Footprint after = footprint_back_to(shell.app(), before, kept_sockets);
  print_resident("after", after);
  EXPECT_TRUE(is_back_to(after, before, kept_sockets)) << "after: " << after << "\nbefore: " << before;
}

TEST(RuntimeLoad, AThousandCommandsInFlightFromSeveralWindowsAllAnswer) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, windows_numbered(3)));
  warm_up(shell, "launcher-3");
  const SessionView session = open_project_in(shell, "launcher-1", "Busy.ufo");
  const Footprint before = settled_footprint(shell.app());
  print_resident("before", before);

  struct Kind {
    framework::Label caller;
    std::string command;
    Json arguments;
  };
  const std::vector<Kind> kinds = {
      {"launcher", "project_charsets", Json::object()},
      {"launcher-2", "no_such_command", Json::object()},
      // A project open in another window: brought forward there.
      {"launcher", "open_project", {{"project", session.project.string()}}},
      {session.editor, "save_export", {{"token", "not a token"}, {"format", "otf"}, {"name", "Sans"}}},
      {session.editor, "close_project", {{"next", "no such action"}}},
      {"launcher-1", "project_destination", Json::object()},
  };
  // What each kind answers when it is alone.
  std::vector<std::string> alone;
  for (const Kind& kind : kinds) alone.push_back(shell.call(kind.caller, kind.command, kind.arguments));

  constexpr std::size_t calls = 1000;
  std::vector<std::future<framework::InvokeAnswer>> pending;
  for (std::size_t i = 0; i < calls; ++i) {
    const Kind& kind = kinds[i % kinds.size()];
    pending.push_back(shell.start_call(kind.caller, kind.command, kind.arguments));
    // Projects open and close in another window meanwhile.
    if (i % 250 == 0) {
      const SessionView other = open_project_in(shell, "launcher-2", "Other" + std::to_string(i) + ".ufo");
      EXPECT_EQ(shell.close(other.editor), "null");
    }
  }
  std::size_t answered = 0;
  for (std::size_t i = 0; i < calls; ++i) {
    if (pending[i].wait_for(std::chrono::minutes(1)) != std::future_status::ready) continue;
    ++answered;
    EXPECT_EQ(answer_text(pending[i].get()), alone[i % kinds.size()]) << "call " << i;
  }
  EXPECT_EQ(answered, calls);
  const Footprint after = footprint_back_to(shell.app(), before);
  print_resident("after", after);
  EXPECT_TRUE(is_back_to(after, before)) << "after: " << after << "\nbefore: " << before;
  EXPECT_THAT(shell.sessions(), testing::SizeIs(1));
  EXPECT_EQ(shell.close(session.editor), "null");
}

}  // namespace
}  // namespace project_sessions_test
