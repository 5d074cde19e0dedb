// A project saved as a family through the program on the GTK platform,
// against the stand-in runtime: the editor page chooses the family folder in
// the real save dialog, answered by keyboard; the runtime saves the family
// there; the editor page adopts it, and reopens the original in a further
// launcher window.

#include <gmock/gmock.h>

#include <filesystem>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

class FamilyTest : public StandInRuntimeTest {
 protected:
  std::optional<Json> report(const std::string& test, std::size_t from) {
    auto line = app_->wait_for_json(
        [&test](const Json& seen) { return seen.contains("report") && seen["report"].value("test", "") == test; },
        answer_limit, from);
    if (!line) return std::nullopt;
    return (*line)["report"];
  }
};

TEST_F(FamilyTest, AnEditorPageSavesItsProjectAsAFamilyInAFolderChosenInTheSaveDialog) {
  const fs::path project = temp_ / "projects" / "Sans.ufo";
  fs::create_directories(project);
  const std::string path = fs::canonical(project).string();
  const fs::path folder = fs::canonical(temp_ / "projects") / "Sans Family";
  const fs::path designspace = folder / "Sans Family.designspace";

  const std::size_t from = app_->line_count();
  ASSERT_EQ(in_page("launcher",
                    "window.addEventListener('family-created', (event) =>"
                    "  window.__vantoIpc.invoke('e2e_report', { test: 'created', value: event.detail }));"
                    "return await window.__vantoIpc.invoke('open_project', { project: " +
                        Json(path).dump() + " });"),
            Json(nullptr));
  ASSERT_TRUE(control_.wait_for({.event = "announced", .key = "Sans.ufo"}));
  ASSERT_TRUE(app_->wait_for_loaded("editor-1", from));

  // The dialog is answered by keyboard while the page waits for its answer.
  auto sent = app_->command({{"eval",
                              "window.__vantoIpc.invoke('choose_family_folder', {})"
                              ".then((value) => window.__vantoIpc.invoke('e2e_report', { test: 'chosen', value }),"
                              "      (error) => window.__vantoIpc.invoke('e2e_report', { test: 'chosen', error }));"},
                             {"webview", "editor-1"}});
  ASSERT_TRUE(sent) << sent.error();
  const std::string id = wait_for_window("^Save Designspace and masters in a new folder$");
  ASSERT_FALSE(id.empty()) << "no save dialog";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_TRUE(wait_for_painted_window(id, 16));
  screenshot("family-folder-dialog");
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "ctrl+a"}));
  ASSERT_TRUE(x().run_tool("xdotool", {"type", "--delay", "20", folder.string()}));
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "Return"}));
  const auto chosen = report("chosen", from);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (Json{{"test", "chosen"}, {"value", true}}));
  EXPECT_FALSE(fs::exists(folder));

  // The editor page asks its runtime to save; the runtime reads the folder
  // from the family file.
  EXPECT_EQ(in_page("editor-1",
                    "const saved = await fetch('/test/save-family', { method: 'POST' });"
                    "return saved.status;"),
            Json(200));
  ASSERT_TRUE(fs::is_regular_file(designspace));

  EXPECT_EQ(in_page("editor-1", "return await window.__vantoIpc.invoke('remember_family', {});"), Json(nullptr));
  EXPECT_EQ(query("title", "launcher"), Json("Sans Family.designspace \u2014 vanto.app"));
  const auto created = report("created", from);
  ASSERT_TRUE(created);
  EXPECT_EQ((*created)["value"], Json(designspace.string()));

  EXPECT_EQ(in_page("editor-1", "return await window.__vantoIpc.invoke('open_original', {});"), Json(nullptr));
  EXPECT_EQ(query("title", "launcher-1"), Json("vanto.app"));
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"editor-1", "launcher"}));
  EXPECT_EQ(query("title", "launcher"), Json("Sans Family.designspace \u2014 vanto.app"));
}

}  // namespace
}  // namespace e2e
