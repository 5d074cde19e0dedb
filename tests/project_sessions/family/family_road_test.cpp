// The whole road of a family against the stand-in runtime: the editor page
// chooses a folder, asks its runtime (through the editor scheme) to save the
// family there, adopts it, and opens the project it was before, twice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "family_shell.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;

std::vector<framework::Label> windows_added(const std::vector<framework::Label>& before,
                                            const std::vector<framework::Label>& after) {
  std::vector<framework::Label> added;
  for (const auto& label : after) {
    if (std::ranges::find(before, label) == before.end()) added.push_back(label);
  }
  return added;
}

std::string start_script_with(const fs::path& project) {
  return "window.__vantoStart = {\"action\":null,\"project\":\"" + project.string() + "\"};";
}

TEST(FamilyRoad, ChosenSavedByTheRuntimeAdoptedAndTheOriginalReopened) {
  ProjectShell shell;
  // Further launcher windows count from 1: the project's window is out of
  // their way.
  const framework::Label home = "launcher-100";
  ASSERT_TRUE(shell.start(2, {"launcher", home}));
  const SessionView session = open_project_in(shell, home, shell.make_ufo("Sans.ufo"));
  platform::headless::HeadlessPlatform& platform = shell.platform();

  const fs::path chosen = shell.projects() / "Sans Family";
  answer_save_dialog(shell, chosen);
  ASSERT_EQ(shell.call(session.editor, "choose_family_folder"), "true");
  // The runtime read where to save from the family file it was started with.
  const auto started = shell.control().records({.event = "start", .pid = session.pid});
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["family_destination"], family_file_of(session).string());

  auto saving = platform.request(
      session.editor, "vanto-editor",
      {"POST", "vanto-editor://localhost/test/save-family", {{"Origin", "vanto-editor://localhost"}}, ""});
  ASSERT_TRUE(saving) << saving.error();
  ASSERT_EQ(saving->wait_for(60s), std::future_status::ready);
  const framework::SchemeResponse saved = saving->get();
  ASSERT_EQ(saved.status, 200) << saved.body;
  const fs::path designspace = chosen / "Sans Family.designspace";
  ASSERT_TRUE(fs::is_regular_file(designspace));

  ASSERT_EQ(shell.call(session.editor, "remember_family"), "null");
  EXPECT_EQ(shell.session_in(home)->project, designspace);
  EXPECT_EQ(window_title(shell, home), "Sans Family.designspace — Vanto Test");
  EXPECT_THAT(scripts_in(shell, home), ElementsAre(created_script(designspace)));

  // Twice: two further launcher windows, each to open the original.
  const auto before = platform.windows();
  EXPECT_EQ(shell.call(session.editor, "open_original"), "null");
  EXPECT_EQ(shell.call(session.editor, "open_original"), "null");
  const auto added = windows_added(before, platform.windows());
  ASSERT_EQ(added.size(), 2u);
  for (const auto& window : added) {
    SCOPED_TRACE(window);
    EXPECT_THAT(window, testing::MatchesRegex("launcher-[0-9]+"));
    auto page = platform.webview(window);
    ASSERT_TRUE(page) << page.error();
    ASSERT_FALSE(page->init_scripts.empty());
    EXPECT_EQ(page->init_scripts.back(), start_script_with(session.project));
  }
  EXPECT_EQ(platform.focused_window(), added.back());

  // The caller's window, editor and session are as they were.
  const SessionView after = shell.session_in(home).value();
  EXPECT_EQ(after.project, designspace);
  EXPECT_EQ(after.editor, session.editor);
  EXPECT_EQ(after.pid, session.pid);
  EXPECT_EQ(window_title(shell, home), "Sans Family.designspace — Vanto Test");
  EXPECT_THAT(children_of(platform, home), ElementsAre(session.editor));
  EXPECT_EQ(shell.sessions().size(), 1u);

  // A window that cannot be built: the framework's text, nothing else.
  platform.fail("create_window", std::nullopt, "no more windows");
  const auto windows = platform.windows();
  EXPECT_EQ(shell.call(session.editor, "open_original"), error("no more windows"));
  EXPECT_EQ(platform.windows(), windows);
  EXPECT_EQ(shell.session_in(home)->project, designspace);
}

}  // namespace
}  // namespace project_sessions_test
