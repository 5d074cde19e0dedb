// remember_family waits for the session map on the UI thread while an
// open_project holds the map and needs the UI thread for its editor: both
// must finish, and both pages must hear back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "common/headless/held_workers.hpp"
#include "family_shell.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string answer_of(std::future<framework::InvokeAnswer>& pending) {
  if (pending.wait_for(60s) != std::future_status::ready) return "no answer";
  return answer_text(pending.get());
}

TEST(RememberFamily, WaitsForTheMapWhileServingAnOpenThatHoldsIt) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path fam = make_saved_family(shell.projects() / "Fam");
  write_family_file(session, (shell.projects() / "Fam").string());

  // A project whose runtime holds its first line until the release file
  // exists: its open holds the map all the while.
  const fs::path slow = shell.make_ufo("Slow.ufo");
  const fs::path release = shell.projects() / "Slow.release";
  shell.control().behave("Slow.ufo", {{"announce.hold_until", release.string()}});
  auto opening = shell.start_call("launcher-2", "open_project", {{"project", slow.string()}});
  ASSERT_TRUE(shell.control().wait_for({.event = "start", .key = "Slow.ufo"}));

  // On the UI thread: the announce goes out, and at once the editor page's
  // remember_family arrives there. The open, holding the map, now waits for
  // the UI thread to add its editor, while the UI thread waits for the map.
  std::promise<std::future<framework::InvokeAnswer>> invoked;
  shell.app().post_to_ui([&] {
    std::ofstream(release).put('x');
    invoked.set_value(shell.start_call(session.editor, "remember_family"));
  });
  auto invoked_future = invoked.get_future();
  ASSERT_EQ(invoked_future.wait_for(60s), std::future_status::ready) << "the UI thread is stuck";
  auto adopting = invoked_future.get();

  EXPECT_EQ(answer_of(adopting), "null");
  EXPECT_EQ(answer_of(opening), "null");
  ASSERT_TRUE(shell.session_in("launcher-2"));
  EXPECT_EQ(shell.session_in("launcher-2")->project, slow);
  EXPECT_EQ(shell.session_in("launcher-1")->project, fam);
  EXPECT_EQ(window_title(shell, "launcher-1"), "Fam.designspace — Vanto Test");
  EXPECT_EQ(window_title(shell, "launcher-2"), "Slow.ufo — Vanto Test");
  EXPECT_EQ(scripts_in(shell, "launcher-1"), std::vector<std::string>{created_script(fam)});
}

TEST(FamilyCommands, WaitForAHeldMapWithoutHoldingAWorker) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path slow = shell.make_ufo("Slow.ufo");
  const fs::path release = shell.projects() / "Slow.release";
  shell.control().behave("Slow.ufo", {{"announce.hold_until", release.string()}});
  auto opening = shell.start_call("launcher-2", "open_project", {{"project", slow.string()}});
  ASSERT_TRUE(shell.control().wait_for({.event = "start", .key = "Slow.ufo"}));

  // More waiters than workers, all behind the open that holds the map.
  std::vector<std::future<framework::InvokeAnswer>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(shell.start_call(session.editor, "choose_family_folder"));
    waiting.push_back(shell.start_call(session.editor, "open_original"));
  }
  {
    test_support::HeldWorkers held(shell.app().runtime());
    EXPECT_TRUE(held.wait_until_all_held(30s)) << "a worker waits for the map";
  }
  for (auto& pending : waiting) EXPECT_NE(pending.wait_for(0s), std::future_status::ready);

  std::ofstream(release).put('x');
  EXPECT_EQ(answer_of(opening), "null");
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    EXPECT_EQ(answer_of(waiting[i]), i % 2 == 0 ? "false" : error("Original UFO unavailable."));
  }
  EXPECT_EQ(shell.platform().file_dialogs_shown().size(), 3u);
}

}  // namespace
}  // namespace project_sessions_test
