// A project duplicated from its editor page on the GTK platform, against the
// stand-in runtime: the save dialog is answered by keyboard, the runtime
// makes the copy, and the copy's launcher window opens with it as its start
// project.

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

class DuplicateTest : public StandInRuntimeTest {
 protected:
  bool wait_for_page_loaded(const std::string& label, std::size_t from) {
    return app_->wait_for_loaded(label, from).has_value();
  }

  bool wait_until_focused(const std::string& window) { return app_->wait_until_focused(window); }
};

TEST_F(DuplicateTest, TheEditorPageDuplicatesItsProjectIntoANewLauncherWindow) {
  const fs::path projects = temp_ / "projects";
  fs::create_directories(projects / "Sans.ufo");
  const fs::path sans = fs::canonical(projects / "Sans.ufo");
  const fs::path copy = sans.parent_path() / "Sans Copy.ufo";

  std::size_t from = app_->line_count();
  auto opened = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                  Json(sans.string()).dump() + " });");
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_EQ(opened->value("value", Json("no value")), Json(nullptr)) << opened->dump();
  ASSERT_TRUE(wait_for_page_loaded("editor-1", from));

  from = app_->line_count();
  auto sent =
      app_->command({{"eval",
                      "window.__vantoIpc.invoke('duplicate_project', { revision: 'e2e-rev' })"
                      ".then((value) => window.__vantoIpc.invoke('e2e_report', { test: 'duplicate', value }),"
                      "      (error) => window.__vantoIpc.invoke('e2e_report', { test: 'duplicate', error }));"},
                     {"webview", "editor-1"}});
  ASSERT_TRUE(sent) << sent.error();
  const std::string dialog = wait_for_window("^Duplicate Project$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", dialog}));
  screenshot("duplicate-dialog");
  // The suggested name in the project's folder, accepted as it is.
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "Return"}));

  const auto report = app_->wait_for_json(
      [](const Json& line) { return line.contains("report") && line["report"].value("test", "") == "duplicate"; },
      answer_limit, from);
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["report"], Json({{"test", "duplicate"}, {"value", nullptr}}));

  // The runtime was told where, through the ticket, and made the copy.
  // Recorded before the runtime answered; the editor page's own load came first.
  std::optional<Json> request;
  for (const Json& seen : control_.records({.event = "request", .key = "Sans.ufo"})) {
    if (seen["path"] == "/api/duplicate") request = seen;
  }
  ASSERT_TRUE(request);
  EXPECT_THAT((*request)["header_lines"].get<std::vector<std::string>>(), testing::Contains("If-Match: e2e-rev"));
  EXPECT_EQ((*request)["ticket_text"], copy.string());
  EXPECT_TRUE(fs::is_directory(copy));
  const auto started = control_.wait_for({.event = "start", .key = "Sans.ufo"});
  ASSERT_TRUE(started);
  const fs::path workspace = fs::path((*started)["family_destination"].get<std::string>()).parent_path();
  for (const auto& entry : fs::directory_iterator(workspace))
    EXPECT_FALSE(entry.path().filename().string().starts_with("duplicate-")) << entry.path();

  // The copy's own launcher window, focused, its page holding the copy,
  // which that page opens as it starts: the window ends up as the copy's
  // project window, its editor beside the page.
  ASSERT_TRUE(wait_for_page_loaded("launcher-1", from));
  EXPECT_TRUE(wait_until_focused("launcher-1"));
  auto start = app_->run_in_page("launcher-1", "return JSON.stringify(window.__vantoStart);");
  ASSERT_TRUE(start) << start.error();
  EXPECT_EQ(start->value("value", Json()), Json(Json({{"action", nullptr}, {"project", copy.string()}}).dump()));
  ASSERT_TRUE(wait_for_page_loaded("editor-2", from));
  EXPECT_TRUE(control_.wait_for({.event = "start", .key = "Sans Copy.ufo"}));
  EXPECT_EQ(app_->wait_for_value({{"title", "launcher-1"}}, Json("Sans Copy.ufo \u2014 vanto.app")),
            Json("Sans Copy.ufo \u2014 vanto.app"));
  EXPECT_EQ(app_->command({{"webviews", "launcher-1"}}).value_or(Json()), Json::array({"editor-2", "launcher-1"}));
  // The project's own window is as it was.
  EXPECT_EQ(app_->command({{"webviews", "launcher"}}).value_or(Json()), Json::array({"editor-1", "launcher"}));
  screenshot("duplicate-window");
}

}  // namespace
}  // namespace e2e
