// vanto_local_desktop itself, as a person starts and uses it, against the
// stand-in runtime: the launcher's Open Project… by keyboard, the native
// question and folder chooser, and an editor page of the test's own that the
// runtime serves. It has no control channel; its editor page tells the test
// what it saw through requests the stand-in records.

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/eventually.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;
using test_support::http::RawLoopbackServer;

// The editor page: it answers project-close as the editor does, and with
// `save` it saves a draft of `draft_bytes` at
// once and reports the answer by POST /echo.
std::string editor_page(bool save, std::size_t draft_bytes = 0) {
  std::string page = R"html(<!doctype html><meta charset="utf-8"><title>Editor</title>
<script>
window.addEventListener('project-close', () => {
  window.__vantoIpc.invoke('close_project', { next: 'close-window' });
});
)html";
  if (save) {
    page += "window.__vantoIpc.invoke('save_project_draft', { snapshot: 'x'.repeat(" + std::to_string(draft_bytes) +
            R"js() })
  .then((value) => ({ value }), (error) => ({ error }))
  .then((outcome) => fetch('/echo', { method: 'POST', body: JSON.stringify(outcome) }));
)js";
  }
  return page + "</script>\n";
}

class ShippedProgramTest : public StandInRuntime {
 protected:
  void SetUp() override {
    StandInRuntime::SetUp();
    if (HasFatalFailure()) return;
    app_environment_.push_back("https_proxy=" + proxy_.base_url());
  }

  void activate(const std::string& id) { ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id})); }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"key", "--clearmodifiers"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_TRUE(x().run_tool("xdotool", args));
  }

  // Starts the program in `home` and gives its launcher window once painted
  // and ready for the keyboard. The shell enables a menu item, and so its
  // shortcut, only once the launcher page has reported it, which the page
  // does as its script runs: a press before that is lost. The page checks for
  // updates only after that, as it finishes loading, and the check reaches
  // the test's proxy.
  std::string start_shipped(const std::string& home, AppProcess*& app) {
    const std::size_t checks = proxy_.requests().size();
    app = start_app({}, home, VANTO_DESKTOP_APP, false);
    if (app == nullptr) return "";
    const std::string id = wait_for_window("^vanto\\.app$", ready_limit);
    EXPECT_FALSE(id.empty()) << "no launcher window";
    if (id.empty()) return id;
    EXPECT_TRUE(wait_for_painted_window(id, 16)) << "the launcher page was never painted";
    EXPECT_TRUE(test_support::eventually([&] { return proxy_.requests().size() > checks; }, answer_limit))
        << "the launcher page never checked for updates";
    return id;
  }

  // Open Project… (Ctrl+O), the question's first button (a folder), the
  // folder typed into the chooser: the launcher page opens what was picked.
  void open_by_keyboard(const std::string& launcher, const fs::path& project) {
    // A key goes to the window focused at that moment, and openbox has been
    // seen to take the focus away for an instant: a press that showed no
    // question is pressed again. One that did is never pressed twice.
    std::string question;
    for (int attempt = 0; attempt < 3 && question.empty(); ++attempt) {
      activate(launcher);
      keys({"ctrl+o"});
      question = wait_for_window("^Open Project$", std::chrono::seconds(10));
    }
    ASSERT_FALSE(question.empty()) << "Ctrl+O showed no question";
    activate(question);
    ASSERT_TRUE(wait_for_painted_window(question, 16));
    keys({"space"});
    const std::string chooser = wait_for_window("^Choose a UFO or family folder$");
    ASSERT_FALSE(chooser.empty()) << "no folder chooser";
    activate(chooser);
    ASSERT_TRUE(wait_for_painted_window(chooser, 16));
    keys({"ctrl+l"});
    ASSERT_TRUE(x().run_tool("xdotool", {"type", "--delay", "20", project.string()}));
    keys({"Return"});
  }

  // A close request by the window manager's own binding.
  void close_window(const std::string& id) {
    activate(id);
    keys({"alt+F4"});
  }

  // What the editor page of the run of `key` reported by POST /echo: its
  // body as JSON; none when no report came.
  std::optional<Json> page_report(const std::string& key) {
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    for (;;) {
      for (const auto& request : control_.records({.event = "request", .key = key})) {
        if (request.value("path", "") != "/echo") continue;
        auto body = support::parse_json(request.value("body", ""));
        EXPECT_TRUE(body) << request.dump();
        return body ? *body : Json();
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  fs::path make_project(const std::string& name) {
    const fs::path project = temp_ / "projects" / name;
    fs::create_directories(project);
    return fs::canonical(project);
  }

  // The proxy the program's HTTPS requests go through (the launcher page's
  // update check): it refuses each, so nothing leaves the machine.
  RawLoopbackServer proxy_{
      [](const test_support::http::RawRequest&) { return test_support::http::raw_response(403, {}, ""); }};
};

// Started with one of its standard descriptors closed ("2>&-"), the program
// still opens a project, writes its diagnostic line where standard error
// goes (nowhere, for a closed one) and ends when its window closes. The first
// file opened must not take the closed number: with standard error closed,
// the X connection would, and the diagnostic line written into it would leave
// the program waiting for the X server forever.
//
// Each descriptor is a test of its own: the program's start, a project
// opened by keyboard and the whole exit road take from ten seconds to most of
// a minute beside a load of twice the cores, and three in a row ran past one
// test's limit.
class ClosedDescriptorTest : public ShippedProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClosedDescriptorTest, ItOpensAProjectAndClosesNormally) {
  const int closed = GetParam();
  const std::string name = "Closed" + std::to_string(closed) + ".ufo";
  control_.behave(name, {{"home_page", editor_page(false)}});
  const fs::path project = make_project(name);
  app_closed_descriptors_ = {closed};
  AppProcess* app = nullptr;
  const std::string launcher = start_shipped("home-" + std::to_string(closed), app);
  ASSERT_FALSE(launcher.empty());

  ASSERT_NO_FATAL_FAILURE(open_by_keyboard(launcher, project));
  const auto announced = control_.wait_for({.event = "announced", .key = name});
  ASSERT_TRUE(announced);
  // The editor page loaded from the runtime.
  ASSERT_TRUE(control_.wait_for({.event = "request", .key = name}));
  if (closed != 2) {
    const std::string line = "Vanto local diagnostic URL: " + (*announced)["url"].get<std::string>() + "\n";
    EXPECT_EQ(app->wait_for_error_output(line), line);
  }

  ASSERT_NO_FATAL_FAILURE(close_window(launcher));
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0));
  const auto exited = control_.wait_for({.event = "exit", .pid = (*announced)["pid"].get<int>()});
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
}

INSTANTIATE_TEST_SUITE_P(StartedWithAStandardDescriptorClosed, ClosedDescriptorTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& tested) {
                           return "descriptor_" + std::to_string(tested.param);
                         });

// A save past the file-size limit is an error the editor page is told, and
// the program lives on: the shipped program ignores SIGXFSZ, whose default
// action would end it with every window.
TEST_F(ShippedProgramTest, ADraftPastTheFileSizeLimitIsAnErrorAndTheProgramLivesOn) {
  constexpr rlim_t limit = 256 * 1024;
  control_.behave("Sans.ufo", {{"home_page", editor_page(true, 4 * limit)}});
  const fs::path project = make_project("Sans.ufo");
  AppProcess* app = nullptr;
  const std::string launcher = start_shipped("home", app);
  ASSERT_FALSE(launcher.empty());
  ASSERT_NO_FATAL_FAILURE(open_by_keyboard(launcher, project));

  // The proposed name in the home folder, accepted as it is.
  const std::string dialog = wait_for_window("^Save project draft$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  // The limit, on the program alone and only now: WebKit's processes, which
  // started with it, hand their pictures over in shared-memory files far
  // larger than a small limit.
  const rlimit small{limit, limit};
  ASSERT_EQ(::prlimit(app->pid(), RLIMIT_FSIZE, &small, nullptr), 0) << std::strerror(errno);
  activate(dialog);
  ASSERT_TRUE(wait_for_painted_window(dialog, 16));
  keys({"Return"});

  const auto outcome = page_report("Sans.ufo");
  ASSERT_TRUE(outcome) << "the editor page reported no answer; the program "
                       << (app->wait_exit(std::chrono::milliseconds(0))
                               ? "ended with status " + std::to_string(*app->wait_exit(std::chrono::milliseconds(0)))
                               : std::string("runs"));
  EXPECT_EQ(*outcome, (Json{{"error", "File too large"}}));
  EXPECT_FALSE(fs::exists(temp_ / "home" / "Sans.vanto-draft.json"));
  EXPECT_EQ(app->wait_exit(std::chrono::milliseconds(0)), std::nullopt) << "the program ended";

  ASSERT_NO_FATAL_FAILURE(close_window(launcher));
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0));
}

}  // namespace
}  // namespace e2e
