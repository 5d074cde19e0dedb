// scripts/run_built, the end of scripts/run, on a fresh build folder under
// the test's X session, driven by keyboard as a new user meets the program
// without a local runtime: the stand-ins are laid out, the character sets
// made from Unicode data load, a UFO created from the launcher page opens in
// the stand-in runtime's editor page, a cloud project opens after the
// stand-in runtime's sign-in, and once the last window has closed nothing
// that the script started is left, the stand-in cloud service included.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/eventually.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "e2e_fixture.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;
using test_support::local_runtime::RuntimeControl;

const std::string stand_in_line =
    "no local runtime installed: using the stand-ins of the tests; `scripts/run --no-stand-ins` runs without them\n";

// The processes whose environment holds `entry` ("NAME=value") exactly.
std::vector<int> processes_with(const std::string& entry) {
  std::vector<int> found;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(process.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == entry) found.push_back(std::stoi(name));
    }
  }
  return found;
}

// The JSON lines of a file, whole lines only.
std::vector<Json> json_lines(const fs::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (auto parsed = support::parse_json(line)) lines.push_back(*parsed);
  }
  return lines;
}

class TryOutTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    // A fresh build folder: the programs of this build at their places in
    // it, and nothing laid out beside them.
    for (const fs::path& built : {fs::path(VANTO_DESKTOP_APP), test_support::local_runtime::stand_in_program(),
                                  fs::path(VANTO_STAND_IN_CHARSETS), fs::path(VANTO_TEST_CLOUD_SERVICE)}) {
      const fs::path place = build_ / fs::relative(built, VANTO_BUILD_ROOT);
      fs::create_directories(place.parent_path());
      std::error_code other_file_system;
      fs::create_hard_link(built, place, other_file_system);
      if (other_file_system) fs::copy_file(built, place);
    }
    // Everything the script starts inherits this; the test finds it by it.
    app_environment_ = {mark_, "https_proxy=" + proxy_.base_url()};
  }

  // The script, as scripts/run ends, with its launcher window once painted
  // and ready for the keyboard: the page checks for updates as it finishes
  // loading (after the character sets), and the check reaches the proxy.
  std::string start_try_out(AppProcess*& app) {
    app = start_app({build_.path().string()}, "home", fs::path(VANTO_SOURCE_ROOT) / "scripts/run_built", false);
    if (app == nullptr) return "";
    const std::string id = wait_for_window("^vanto\\.app$", ready_limit);
    EXPECT_FALSE(id.empty()) << "no launcher window\n" << app->transcript();
    if (id.empty()) return id;
    EXPECT_TRUE(wait_for_painted_window(id, 16)) << "the launcher page was never painted";
    EXPECT_TRUE(test_support::eventually([&] { return !proxy_.requests().empty(); }, answer_limit))
        << "the launcher page never checked for updates";
    EXPECT_TRUE(app->error_output().starts_with(stand_in_line)) << app->error_output();
    return id;
  }

  void activate(const std::string& id) { ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id})); }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"key", "--clearmodifiers", "--delay", "100"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_TRUE(x().run_tool("xdotool", args));
  }

  // The window manager's close, the last window's: the program ends, and
  // with it the script, which leaves nothing behind.
  void close_last_window(const std::string& id, AppProcess& app) {
    ASSERT_NO_FATAL_FAILURE(activate(id));
    ASSERT_NO_FATAL_FAILURE(keys({"alt+F4"}));
    EXPECT_EQ(app.wait_exit(), std::optional<int>(0)) << app.transcript();
    EXPECT_TRUE(test_support::eventually([&] { return processes_with(mark_).empty(); }, answer_limit))
        << "still running: " << testing::PrintToString(processes_with(mark_));
  }

  std::vector<Json> service_log() const { return json_lines(build_ / "try-out/cloud-service.log"); }

  test_support::TempDir build_{temp_.path()};
  const std::string mark_ = "VANTO_E2E_TRY_OUT=" + build_.path().string();
  // The program's HTTPS requests (the update check) end here: nothing
  // leaves the machine.
  test_support::http::RawLoopbackServer proxy_{
      [](const test_support::http::RawRequest&) { return test_support::http::raw_response(403, {}, ""); }};
};

TEST_F(TryOutTest, ANewUsersUfoWithAGeneratedCharacterSetOpensInTheStandInsEditorPage) {
  AppProcess* app = nullptr;
  const std::string launcher = start_try_out(app);
  ASSERT_FALSE(launcher.empty());
  EXPECT_FALSE(fs::exists(build_ / "src/app/local-runtime")) << "the built program's default place stays free";

  // Open Project…, Open Cloud Project…, then the character sets: the last
  // one, which only the runtime's sets can have put there.
  ASSERT_NO_FATAL_FAILURE(activate(launcher));
  ASSERT_NO_FATAL_FAILURE(keys({"Tab", "Tab", "Tab", "End", "Tab", "Return"}));
  const std::string dialog = wait_for_window("^Create UFO$");
  ASSERT_FALSE(dialog.empty()) << "Create UFO showed no save dialog";
  ASSERT_NO_FATAL_FAILURE(activate(dialog));
  ASSERT_TRUE(wait_for_painted_window(dialog, 16));
  ASSERT_NO_FATAL_FAILURE(keys({"Return"}));

  const RuntimeControl control(build_ / "try-out/stand-in-control");
  const auto started = control.wait_for({.event = "start", .key = "NewFamily.ufo"});
  ASSERT_TRUE(started);
  const std::vector<std::string> argv = (*started)["argv"];
  const fs::path project = temp_ / "home" / "NewFamily.ufo";
  EXPECT_THAT(argv, testing::ElementsAre("--destination", "new", "--charset", "latin-extended-a", "--project",
                                         project.string(), "--port", "0", "--parent-stdin"));
  // The editor page asked its runtime through the relay.
  EXPECT_TRUE(test_support::eventually(
      [&] {
        for (const Json& request : control.records({.event = "request", .key = "NewFamily.ufo"}))
          if (request["path"] == "/stand-in/project") return true;
        return false;
      },
      answer_limit))
      << "the editor page never asked for its project";
  const std::string editor = wait_for_window("^NewFamily\\.ufo \u2014 vanto\\.app$");
  EXPECT_FALSE(editor.empty());
  EXPECT_TRUE(fs::is_directory(project));
  if (!editor.empty() && wait_for_painted_window(editor, 16)) screenshot("try-out-editor");

  ASSERT_NO_FATAL_FAILURE(close_last_window(launcher, *app));
  const auto exited = control.wait_for({.event = "exit", .pid = (*started)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
}

TEST_F(TryOutTest, ANewUserSignsInListsTheStandInServicesProjectsAndOpensOne) {
  AppProcess* app = nullptr;
  const std::string launcher = start_try_out(app);
  ASSERT_FALSE(launcher.empty());

  // Open Cloud Project…: the sign-in, the list, its first row focused.
  ASSERT_NO_FATAL_FAILURE(activate(launcher));
  ASSERT_NO_FATAL_FAILURE(keys({"Tab", "Tab", "Return"}));
  auto listed = [this](std::size_t count) {
    std::size_t seen = 0;
    for (const Json& request : service_log())
      seen += request["target"] == "/desktop/client/fonts" && request["accepted"] == true ? 1 : 0;
    return seen >= count;
  };
  ASSERT_TRUE(test_support::eventually([&] { return listed(1); }, answer_limit))
      << "the service never listed the projects to a signed-in shell";
  const RuntimeControl control(build_ / "try-out/stand-in-control");
  const auto signed_in = control.wait_for({.event = "exit", .key = "cloud-login"});
  ASSERT_TRUE(signed_in);
  EXPECT_EQ((*signed_in)["code"], 0);

  // The first row opens the stand-in's cloud editor, which asks the service
  // through the scheme.
  ASSERT_NO_FATAL_FAILURE(keys({"Return"}));
  EXPECT_TRUE(test_support::eventually([&] { return listed(2); }, answer_limit))
      << "the cloud editor page never asked the service";
  screenshot("try-out-cloud-editor");

  ASSERT_NO_FATAL_FAILURE(close_last_window(launcher, *app));
}

}  // namespace
}  // namespace e2e
