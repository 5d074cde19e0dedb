// An export saved through the program on the GTK platform: a project opened
// against the stand-in runtime, which has an export prepared; the editor
// page's save_export downloads it, and the real save dialog, answered by
// keyboard, puts it where the user accepts.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportTest : public StandInRuntimeTest {};

TEST_F(ExportTest, TheEditorPageSavesAnExportThroughTheSaveDialog) {
  const std::string token = "AbCdEfGhIjKlMnOpQrStUvWx-_0";
  control_.behave("Sans.ufo", {{"download", {{token, {{"body_hex", "4f54544f00010203ff"}}}}}});
  const fs::path project = temp_ / "projects" / "Sans.ufo";
  fs::create_directories(project);
  auto opened = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                  Json(fs::canonical(project).string()).dump() + " });");
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_EQ(opened->value("value", Json("no value")), Json(nullptr)) << opened->dump();

  // Handed over as the platform hands a page's call, so that the answer
  // comes back in the program's report while the dialog is open.
  const std::size_t from = app_->line_count();
  auto delivered = app_->command({{"invoke",
                                   {{"webview", "editor-1"},
                                    {"page_url", "vanto-editor://localhost/"},
                                    {"name", "save_export"},
                                    {"args", {{"token", token}, {"format", "otf"}, {"name", "Sans 1.0"}}}}}});
  ASSERT_TRUE(delivered) << delivered.error();
  const std::string id = wait_for_window("^Save exported font$");
  ASSERT_FALSE(id.empty()) << "no save dialog";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  screenshot("export-save-dialog");
  // The proposed name, in the folder the dialog opens in (the home folder),
  // accepted as it is.
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "Return"}));

  const auto answered =
      app_->wait_for_json([](const Json& line) { return line.contains("invoked"); }, answer_limit, from);
  ASSERT_TRUE(answered);
  EXPECT_EQ(*answered, Json({{"invoked", "save_export"}, {"webview", "editor-1"}, {"ok", true}, {"value", nullptr}}));
  const fs::path saved = temp_ / "home" / "Sans 10.otf";
  EXPECT_EQ(read_bytes(saved), std::string("OTTO\0\x01\x02\x03\xff", 9));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp_ / "home")) {
    if (entry.path().filename().string().starts_with(".tmp")) names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, testing::IsEmpty()) << "a temporary file was left behind";
  EXPECT_TRUE(windows_named("^Save exported font$").empty());
}

}  // namespace
}  // namespace e2e
