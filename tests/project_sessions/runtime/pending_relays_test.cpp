// Relayed requests a runtime never answers, through the whole shell on the
// headless platform: however many are pending, they hold no thread, so a
// pool of two blocking threads still serves dialogs, saves, other projects'
// relays and the close; as many as the cap on one runtime's connections
// reach it, the rest wait for a connection; and every way a session ends
// answers them all 502 at once, while the runtime, which pays no attention to
// its closed input, still runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "common/local_runtime/runtime_control.hpp"
#include "editor_page_requests.hpp"
#include "framework/dialogs/dialog_options.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using support::Json;

constexpr auto patience = std::chrono::seconds(60);

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Polls until the runtime has recorded `count` requests; false after a
// generous bound.
bool runtime_received(const ProjectShell& shell, int pid, std::size_t count) {
  return eventually([&] { return shell.control().records({.event = "request", .pid = pid}).size() >= count; },
                    patience);
}

std::vector<std::future<framework::SchemeResponse>> never_answered(ProjectShell& shell, const SessionView& session,
                                                                   int count) {
  std::vector<std::future<framework::SchemeResponse>> pending;
  for (int i = 0; i < count; ++i) pending.push_back(editor_get(shell, session.editor, "/never?n=" + std::to_string(i)));
  return pending;
}

bool is_ready(std::future<framework::SchemeResponse>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The project's runtime ignores the end of its input, so a session's end
// leaves it running; it is killed when the test ends.
SessionView open_deaf(ProjectShell& shell, const framework::Label& window) {
  shell.control().behave("Deaf.ufo", {{"on_stdin_eof", "ignore"}});
  return open_project_in(shell, window, "Deaf.ufo");
}

TEST(PendingRelays, AThousandARuntimeNeverAnswersHoldNoThreadAndHoldUpNothingElse) {
  constexpr int pending_count = 1000;
  constexpr long thread_leeway = 2;
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, launcher_windows, 2));
  const SessionView deaf = open_deaf(shell, "launcher-1");
  KillPidAtEnd cleanup(deaf.pid);
  const SessionView other = open_project_in(shell, "launcher-2", "Other.ufo");
  auto warm = editor_get(shell, other.editor, "/small");
  ASSERT_EQ(status_of(warm), 200);
  const long threads_before = threads_of_this_process();

  auto pending = never_answered(shell, deaf, pending_count);
  const std::size_t connected =
      std::min<std::size_t>(pending_count, project_sessions::runtime_connection_budget().per_runtime);
  EXPECT_TRUE(runtime_received(shell, deaf.pid, connected)) << "not every connection reached the runtime";
  EXPECT_NEAR(threads_of_this_process(), threads_before, thread_leeway) << "pending relays hold threads";

  // A dialog, a draft save (its dialog and its file work), another
  // project's relay: each needs the blocking pool or the map.
  shell.platform().script_message_dialog(framework::dialogs::MessageAnswer{});  // dismissed
  EXPECT_EQ(shell.call("launcher", "pick_project"), "null");
  const fs::path draft = shell.projects() / "Other draft.json";
  shell.platform().script_file_dialog(framework::dialogs::FileDialogKind::save_file,
                                      std::optional<framework::dialogs::FilePath>(framework::dialogs::FilePath{draft}));
  EXPECT_EQ(shell.call(other.editor, "save_project_draft", Json{{"snapshot", "{}"}}), "true");
  EXPECT_TRUE(fs::exists(draft));
  auto relayed = editor_get(shell, other.editor, "/small");
  EXPECT_EQ(status_of(relayed), 200);
  for (auto& request : pending) ASSERT_FALSE(is_ready(request)) << "answered, though the runtime never did";

  EXPECT_EQ(shell.close(deaf.editor), "null");
  for (auto& request : pending) ASSERT_EQ(status_of(request), 502);
  EXPECT_TRUE(process_running(deaf.pid)) << "the answers came from the runtime's end, not the session's";
  EXPECT_TRUE(eventually([&] { return std::abs(threads_of_this_process() - threads_before) <= thread_leeway; }))
      << threads_of_this_process() << " threads, " << threads_before << " before";
}

// Each way a session ends: the page's pending relays are answered 502 once
// the session is gone, while its runtime still runs.
struct Ending {
  const char* name;
  std::function<void(ProjectShell&, const SessionView&)> end;
};

TEST(PendingRelays, EveryWayASessionEndsAnswersItsPendingRelays502WhileTheRuntimeStillRuns) {
  constexpr int pending_count = 8;
  const std::vector<Ending> endings = {
      {"close_project",
       [](ProjectShell& shell, const SessionView& session) { EXPECT_EQ(shell.close(session.editor), "null"); }},
      {"its window destroyed",
       [](ProjectShell& shell, const SessionView& session) { EXPECT_TRUE(shell.platform().destroy(session.window)); }},
      {"the program's exit", [](ProjectShell& shell, const SessionView&) { shell.app().exit(0); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    ProjectShell shell;
    ASSERT_TRUE(shell.start());
    const SessionView deaf = open_deaf(shell, "launcher-1");
    KillPidAtEnd cleanup(deaf.pid);
    auto pending = never_answered(shell, deaf, pending_count);
    ASSERT_TRUE(runtime_received(shell, deaf.pid, pending_count));

    ending.end(shell, deaf);
    for (auto& request : pending) EXPECT_EQ(status_of(request), 502);
    EXPECT_TRUE(process_running(deaf.pid)) << "the answers came from the runtime's end, not the session's";
    if (ending.name == std::string("the program's exit")) {
      // The run's end is waited for: it stops every session first.
      EXPECT_TRUE(eventually([&] { return shell.harness().ended(); }, patience));
    } else {
      EXPECT_TRUE(eventually([&] { return shell.sessions().empty(); }, patience));
    }
  }
}

}  // namespace
}  // namespace project_sessions_test
