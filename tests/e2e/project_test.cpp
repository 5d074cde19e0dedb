// A local project opened and closed through the program on the GTK platform,
// against the stand-in runtime: the launcher page opens it with
// open_project, the editor page closes it with close_project.

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

class ProjectTest : public StandInRuntimeTest {
 protected:
  // open_project from the launcher page; its answer.
  Json open_from_launcher(const std::string& path) {
    return in_page("launcher",
                   "return await window.__vantoIpc.invoke('open_project', { project: " + Json(path).dump() + " });");
  }

  // close_project from the editor page, with `arguments`; the line with its
  // answer. The close ends the very page that calls, and a promise of a page
  // that has gone never settles, so the call is handed to the framework as
  // the platform hands a page's call and its answer read from the program's
  // report.
  std::optional<Json> close_from_editor(const std::string& editor, const Json& arguments, std::size_t from) {
    auto delivered = app_->command({{"invoke",
                                     {{"webview", editor},
                                      {"page_url", "vanto-editor://localhost/"},
                                      {"name", "close_project"},
                                      {"args", arguments}}}});
    EXPECT_TRUE(delivered) << delivered.error();
    return app_->wait_for_json([](const Json& line) { return line.contains("invoked"); }, answer_limit, from);
  }
};

TEST_F(ProjectTest, TheLauncherPageOpensAProjectAndItsEditorPageClosesIt) {
  const fs::path project = temp_ / "projects" / "Sans.ufo";
  fs::create_directories(project);
  const std::string path = fs::canonical(project).string();
  // The launcher page tells when it is back.
  in_page("launcher", R"js(
    window.addEventListener('project-closed',
                            (event) => window.__vantoIpc.invoke('e2e_report', { closed: event.detail }));
    return null;
  )js");

  const std::size_t from = app_->line_count();
  EXPECT_EQ(open_from_launcher(path), Json(nullptr));

  const auto started = control_.wait_for({.event = "start", .key = "Sans.ufo"});
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)["argv"], Json::array({"--open-existing", "--project", path, "--port", "0", "--parent-stdin"}));
  const auto announced = control_.wait_for({.event = "announced", .key = "Sans.ufo"});
  ASSERT_TRUE(announced);
  const std::string address = (*announced)["url"];
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"editor-1", "launcher"}));
  EXPECT_EQ(query("title", "launcher"), Json("Sans.ufo \u2014 vanto.app"));
  EXPECT_EQ(query("url", "editor-1"), Json("vanto-editor://localhost"));
  EXPECT_EQ(in_page("launcher", "return document.visibilityState;"), Json("hidden"));
  const std::string diagnostic_line = "Vanto local diagnostic URL: " + address + "\n";
  EXPECT_EQ(app_->wait_for_error_output(diagnostic_line), diagnostic_line);

  // The editor page leaves its project; the launcher page comes back.
  const auto closed = close_from_editor("editor-1", Json::object(), from);
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, Json({{"invoked", "close_project"}, {"webview", "editor-1"}, {"ok", true}, {"value", nullptr}}));
  ASSERT_TRUE(app_->wait_for_json(
      [](const Json& line) {
        return line.value("webview", "") == "launcher" && line.contains("report") && line["report"].contains("closed");
      },
      answer_limit, from));
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"launcher"}));
  EXPECT_EQ(query("title", "launcher"), Json("vanto.app"));
  EXPECT_EQ(in_page("launcher", "return document.visibilityState;"), Json("visible"));
  const int pid = (*started)["pid"].get<int>();
  EXPECT_TRUE(control_.wait_for({.event = "stdin_eof", .pid = pid}));
  const auto exited = control_.wait_for({.event = "exit", .pid = pid});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
  EXPECT_EQ(app_->error_output(), diagnostic_line);
}

TEST_F(ProjectTest, ClosingTheLastWindowsProjectWithCloseWindowEndsTheProgramAndTheRuntime) {
  const fs::path project = temp_ / "projects" / "Serif.ufo";
  fs::create_directories(project);
  ASSERT_EQ(open_from_launcher(fs::canonical(project).string()), Json(nullptr));
  const auto started = control_.wait_for({.event = "start", .key = "Serif.ufo"});
  ASSERT_TRUE(started);

  const auto closed = close_from_editor("editor-1", {{"next", "close-window"}}, 0);
  ASSERT_TRUE(closed);
  EXPECT_EQ((*closed)["value"], Json(nullptr));
  EXPECT_EQ(app_->wait_exit(), 0);
  const auto exited = control_.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
}

}  // namespace
}  // namespace e2e
