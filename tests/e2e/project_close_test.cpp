// Closing a window that shows a local project, on the GTK platform against
// the stand-in runtime: an editor page that loaded from its runtime is asked
// (project-close) and the window waits for its answer; a project whose
// runtime ended before its page could load, that serves no editor, or whose
// page's web process keeps ending, has a page that will never answer, so the
// first close request closes it.

#include <gmock/gmock.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/eventually.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

// The web engine's page processes that `program` started and that still run
// (its threads' children named by WebKit, zombies left out).
std::set<int> running_web_processes(int program) {
  std::set<int> found;
  std::error_code error;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(program) / "task", error)) {
    std::ifstream children(task.path() / "children");
    for (int child = 0; children >> child;) {
      const fs::path process = fs::path("/proc") / std::to_string(child);
      std::string name;
      std::getline(std::ifstream(process / "comm"), name);
      std::string stat;
      std::getline(std::ifstream(process / "stat"), stat);
      const auto state = stat.rfind(") ");
      const bool zombie = state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0;
      if (name.starts_with("WebKitWebProces") && !zombie) found.insert(child);
    }
  }
  return found;
}

class ProjectCloseTest : public StandInRuntimeTest {
 protected:
  // open_project from the launcher page; the runtime's start record.
  std::optional<Json> open_project(const std::string& name) {
    const fs::path project = temp_ / "projects" / name;
    fs::create_directories(project);
    const Json opened = in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                Json(fs::canonical(project).string()).dump() + " });");
    EXPECT_EQ(opened, Json(nullptr));
    return control_.wait_for({.event = "start", .key = name});
  }
};

TEST_F(ProjectCloseTest, AWindowWhoseRuntimeEndedBeforeItsPageLoadedClosesOnTheFirstRequest) {
  // Announces, then ends at once: the editor page gets the relay's bare 503.
  control_.behave("Gone.ufo", {{"crash_after_ms", 0}});
  const auto started = open_project("Gone.ufo");
  ASSERT_TRUE(started);
  const fs::path workspace = fs::path((*started)["family_destination"].get<std::string>()).parent_path();
  ASSERT_TRUE(control_.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()}));
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"editor-1", "launcher"}));

  ASSERT_TRUE(app_->command({{"close", "launcher"}}));
  // The last window went, so the program ends.
  EXPECT_EQ(app_->wait_exit(), std::optional<int>(0)) << app_->transcript();
  EXPECT_FALSE(fs::exists(workspace));
}

TEST_F(ProjectCloseTest, AWindowWhoseRuntimeServesNoEditorClosesOnTheFirstRequestAndStopsIt) {
  control_.behave("Empty.ufo", {{"home_status", 404}});
  const std::size_t from = app_->line_count();
  const auto started = open_project("Empty.ufo");
  ASSERT_TRUE(started);
  const fs::path workspace = fs::path((*started)["family_destination"].get<std::string>()).parent_path();
  // The runtime's answer reached the web view: its page is the error page.
  // A round trip to that page after its load event: the load's end has
  // reached the program before the page's own later message does.
  ASSERT_TRUE(app_->wait_for_loaded("editor-1", from));
  EXPECT_EQ(in_page("editor-1", "return document.title;"), Json("Stand-in runtime"));

  ASSERT_TRUE(app_->command({{"close", "launcher"}}));
  EXPECT_EQ(app_->wait_exit(), std::optional<int>(0)) << app_->transcript();
  const auto exited = control_.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
  EXPECT_FALSE(fs::exists(workspace));
}

// The platform loads a page again when its web process ends, three times,
// and then leaves it blank: a page that can no longer hear project-close.
// The window manager's close must still close the window and its project.
TEST_F(ProjectCloseTest, AWindowWhosePageKeptCrashingClosesOnTheWindowManagersRequest) {
  const std::set<int> launcher_processes = running_web_processes(app_->pid());
  ASSERT_FALSE(launcher_processes.empty());
  // The runtime outlives the test, however long the crashes take.
  control_.behave("Crashing.ufo", {{"max_lifetime_ms", 600000}});
  std::size_t from = app_->line_count();
  const auto started = open_project("Crashing.ufo");
  ASSERT_TRUE(started);
  const fs::path workspace = fs::path((*started)["family_destination"].get<std::string>()).parent_path();
  ASSERT_TRUE(app_->wait_for_loaded("editor-1", from));
  const std::string window = wait_for_window("Crashing\\.ufo");
  ASSERT_NE(window, "");

  // The editor page's process: the one web process beside the launcher's.
  const auto page_process = [&] {
    int found = 0;
    const bool one = test_support::eventually(
        [&] {
          std::set<int> others = running_web_processes(app_->pid());
          for (const int process : launcher_processes) others.erase(process);
          found = others.size() == 1 ? *others.begin() : 0;
          return found != 0;
        },
        answer_limit);
    return one ? found : 0;
  };
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE("crash " + std::to_string(crash));
    const int process = page_process();
    ASSERT_NE(process, 0);
    from = app_->line_count();
    ASSERT_EQ(::kill(process, SIGKILL), 0);
    ASSERT_TRUE(app_->wait_for_loaded("editor-1", from)) << "the page was not loaded again";
  }
  const int last = page_process();
  ASSERT_NE(last, 0);
  ASSERT_EQ(::kill(last, SIGKILL), 0);
  // Left blank now: no page to ask.
  EXPECT_EQ(app_->wait_for_value({{"has_loaded_page", "editor-1"}}, false), Json(false));

  ASSERT_TRUE(x().keep_window_manager());
  ASSERT_TRUE(request_close(x().display(), window));
  EXPECT_EQ(app_->wait_exit(), std::optional<int>(0)) << app_->transcript();
  const auto exited = control_.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
  EXPECT_FALSE(fs::exists(workspace));
}

TEST_F(ProjectCloseTest, ALoadedEditorPageIsAskedAndItsWindowWaitsForItsAnswer) {
  const std::size_t from = app_->line_count();
  const auto started = open_project("Sans.ufo");
  ASSERT_TRUE(started);
  ASSERT_TRUE(app_->wait_for_loaded("editor-1", from));
  EXPECT_EQ(in_page("editor-1", R"js(
    window.addEventListener('project-close',
                            (event) => window.__vantoIpc.invoke('e2e_report', { test: 'asked', detail: event.detail }));
    return null;
  )js"),
            Json(nullptr));

  const std::size_t before_close = app_->line_count();
  ASSERT_TRUE(app_->command({{"close", "launcher"}}));
  const auto asked = app_->wait_for_json(
      [](const Json& line) { return line.contains("report") && line["report"].value("test", "") == "asked"; },
      answer_limit, before_close);
  ASSERT_TRUE(asked) << app_->transcript();
  EXPECT_EQ((*asked)["report"]["detail"], "close-window");
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"editor-1", "launcher"}));

  // The page answers as the editor does; then the window and the program go.
  auto delivered = app_->command({{"invoke",
                                   {{"webview", "editor-1"},
                                    {"page_url", "vanto-editor://localhost/"},
                                    {"name", "close_project"},
                                    {"args", {{"next", "close-window"}}}}}});
  ASSERT_TRUE(delivered) << delivered.error();
  EXPECT_EQ(app_->wait_exit(), std::optional<int>(0));
  const auto exited = control_.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
}

}  // namespace
}  // namespace e2e
