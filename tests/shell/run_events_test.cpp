#include "shell/run_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "common/eventually.hpp"
#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/process_watch.hpp"
#include "common/temp_dir.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "project_sessions/local_session.hpp"
#include "support/process/spawn.hpp"

namespace {

using project_sessions::LocalSession;
using project_sessions::LocalSessionMap;
using project_sessions::WorkspaceFolder;
using test_support::eventually;
using test_support::HeadlessApp;

// Points the per-user configuration folder at a fresh folder.
class ConfigHome {
 public:
  ConfigHome() { setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1); }
  ~ConfigHome() { unsetenv("XDG_CONFIG_HOME"); }
  std::filesystem::path state_file() const {
    return folder_.path() / test_support::test_identifier / ".window-state.json";
  }

 private:
  test_support::TempDir folder_;
};

framework::Context shell_context(std::vector<framework::Label> windows, std::optional<std::string> product) {
  auto context = test_support::minimal_context(std::move(windows));
  context.config.product_name = std::move(product);
  return context;
}

struct Shell {
  std::shared_ptr<LocalSessionMap> sessions = std::make_shared<LocalSessionMap>();

  framework::Builder builder() const {
    framework::Builder builder;
    builder.facility(std::make_unique<framework::WindowStateFacility>());
    builder.setup(shell::prepare_launcher);
    EXPECT_TRUE(builder.manage(sessions));
    return builder;
  }
};

// A session around a real child: `program` with `args`, its standard input
// piped from us.
LocalSession runtime_session(const std::string& editor_label, const std::filesystem::path& program,
                             std::vector<std::string> args = {}) {
  support::process::Command command;
  command.program = program;
  command.args = std::move(args);
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::null;
  auto child = support::process::spawn(command);
  EXPECT_TRUE(child.has_value());
  auto workspace = WorkspaceFolder::create();
  EXPECT_TRUE(workspace.has_value());
  return LocalSession(std::move(*child), editor_label, "/p/A.ufo", *support::url::Url::parse("http://127.0.0.1:5000/"),
                      std::move(*workspace));
}

// A runtime that ends when its standard input closes.
LocalSession cat_session(const std::string& editor_label) { return runtime_session(editor_label, "/bin/cat"); }

TEST(LauncherTitle, OnlyTheExactNameVantoBecomesVantoApp) {
  EXPECT_EQ(shell::launcher_title("vanto"), "vanto.app");
  EXPECT_EQ(shell::launcher_title("Vanto"), "Vanto");
  EXPECT_EQ(shell::launcher_title("vanto "), "vanto ");
  EXPECT_EQ(shell::launcher_title(""), "");
  EXPECT_EQ(shell::launcher_title(std::nullopt), "vanto.app");
  EXPECT_EQ(shell::launcher_title("vanto.app"), "vanto.app");
}

// Starts the shell with one "launcher" window and gives that window as the
// platform shows it (none if the start failed).
auto started_launcher(HeadlessApp& app, const Shell& shell, std::optional<std::string> product) {
  EXPECT_TRUE(app.start(shell.builder(), shell_context({"launcher"}, std::move(product)), shell::handle_run_event));
  return app.platform().window("launcher");
}

TEST(SetupHook, FirstStartMaximizesThenTheSavedStateIsRestoredInstead) {
  ConfigHome home;
  Shell shell;
  {
    HeadlessApp first;
    auto launcher = started_launcher(first, shell, "vanto");
    ASSERT_TRUE(launcher.has_value());
    EXPECT_TRUE(launcher->maximized);
    EXPECT_EQ(launcher->title, "vanto.app");
    ASSERT_TRUE(first.finish().has_value());
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(home.state_file()));

  HeadlessApp second;
  auto launcher = started_launcher(second, shell, "vanto.app");
  ASSERT_TRUE(launcher.has_value());
  EXPECT_TRUE(launcher->restored_from.has_value());
  EXPECT_EQ(launcher->title, "vanto.app");
}

TEST(SetupHook, AnExistingStateFileIsNotAFirstStart) {
  // Even one that keeps no window: the launcher opens as declared.
  ConfigHome home;
  std::filesystem::create_directories(home.state_file().parent_path());
  std::ofstream(home.state_file()) << "{}";
  Shell shell;
  HeadlessApp app;
  auto launcher = started_launcher(app, shell, "vanto.app");
  ASSERT_TRUE(launcher.has_value());
  EXPECT_FALSE(launcher->maximized);
  EXPECT_EQ(launcher->title, "vanto.app");
}

TEST(SetupHook, AFolderInPlaceOfTheStateFileMaximizesEveryStart) {
  ConfigHome home;
  std::filesystem::create_directories(home.state_file());
  Shell shell;
  for (int run = 0; run < 2; ++run) {
    HeadlessApp app;
    auto launcher = started_launcher(app, shell, "vanto.app");
    ASSERT_TRUE(launcher.has_value()) << "run " << run;
    EXPECT_TRUE(launcher->maximized) << "run " << run;
    ASSERT_TRUE(app.finish().has_value());
  }
}

TEST(SetupHook, AFailingStepEndsTheRunWithItsFatalMessageAndTheLaterStepsDoNotRun) {
  struct Case {
    const char* what;
    std::vector<framework::Label> windows;
    std::optional<std::string> toolkit_refuses_bars;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no launcher window", {"main"}, std::nullopt, "Missing launcher window"},
      {"the menus cannot be installed", {"launcher"}, "the toolkit refused the bar", "the toolkit refused the bar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigHome home;
    Shell shell;
    HeadlessApp app;
    if (c.toolkit_refuses_bars) {
      app.platform().fail("show_menu_bar", std::nullopt, *c.toolkit_refuses_bars,
                          platform::headless::FailureMode::until_cleared);
    }
    (void)app.start(shell.builder(), shell_context(c.windows, "vanto.app"), shell::handle_run_event);
    auto outcome = app.wait_for_end();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_EQ(outcome->exit_code, 101);
    EXPECT_EQ(outcome->fatal_message, "Failed to setup app: error encountered during setup hook: " + c.error);
    // Neither maximized on this first start nor titled after the product.
    auto window = app.platform().window(c.windows.front());
    ASSERT_TRUE(window.has_value());
    EXPECT_FALSE(window->maximized);
    EXPECT_EQ(window->title, c.windows.front());
  }
}

class RunEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        app_.start(shell_.builder(), shell_context({"launcher", "launcher-1"}, "vanto.app"), shell::handle_run_event));
  }

  framework::Status add_child(const framework::Label& window, const framework::Label& label) {
    framework::WebviewConfig config;
    config.label = label;
    config.url = "vanto-editor://localhost";
    auto added = app_.app().window(window)->add_child(config, {0, 0}, {100, 100});
    if (!added) return support::fail(added.error());
    return support::ok();
  }

  ConfigHome home_;
  Shell shell_;
  HeadlessApp app_;
};

TEST_F(RunEvents, CloseRequestOfAWindowWithoutAProjectClosesIt) {
  auto kept = app_.platform().request_close("launcher-1");
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(*kept);
  EXPECT_FALSE(app_.platform().window("launcher-1").has_value());
}

TEST_F(RunEvents, CloseRequestOfAWindowShowingAProjectAsksThePageEveryTime) {
  for (const char* project : {"editor-", "cloud-abc"}) {
    SCOPED_TRACE(project);
    ASSERT_TRUE(add_child("launcher-1", project));
    ASSERT_TRUE(app_.platform().finish_page_load(project, true));
    for (int request = 0; request < 2; ++request) {
      auto kept = app_.platform().request_close("launcher-1");
      ASSERT_TRUE(kept.has_value());
      EXPECT_TRUE(*kept);
    }
    EXPECT_THAT(*app_.platform().evaluated_scripts(project),
                ::testing::ElementsAre(shell::project_close_script, shell::project_close_script));
    ASSERT_TRUE(app_.app().webview(project)->close());
  }
}

TEST_F(RunEvents, LabelsThatOnlyLookLikeProjectsDoNotHoldTheWindow) {
  ASSERT_TRUE(add_child("launcher-1", "Editor-1"));
  ASSERT_TRUE(add_child("launcher-1", "editor"));
  auto kept = app_.platform().request_close("launcher-1");
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(*kept);
}

TEST_F(RunEvents, AFailingCloseScriptLeavesTheCloseRefused) {
  ASSERT_TRUE(add_child("launcher-1", "editor-2"));
  ASSERT_TRUE(app_.platform().finish_page_load("editor-2", true));
  app_.platform().fail("evaluate_script", "editor-2", "script failed");
  auto kept = app_.platform().request_close("launcher-1");
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(*kept);
}

// A page that can hear project-close is asked; one that cannot (nothing or
// an error page from its runtime, or a runtime gone) would never answer, so
// the project is closed at once and the window goes with it.
TEST_F(RunEvents, ACloseRequestAsksALoadedPageAndClosesAProjectWhosePageCannotAnswer) {
  struct Case {
    const char* what;
    std::optional<bool> page_load;  // none: no load has finished
    bool runtime_ended;
    bool page_asked;
  };
  const std::vector<Case> cases = {
      {"the page loaded and its runtime runs", true, false, true},
      {"no page has loaded yet", std::nullopt, false, false},
      {"the runtime answered the page with an error", false, false, false},
      {"the page loaded but its runtime has ended since", true, true, false},
  };
  int number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string window = "launcher-" + std::to_string(number);
    const std::string editor = "editor-" + std::to_string(number++);
    framework::WindowConfig config;
    config.label = window;
    ASSERT_TRUE(app_.app().create_window(config));
    ASSERT_TRUE(add_child(window, editor));
    std::filesystem::path workspace;
    int pid = -1;
    {
      auto sessions = shell_.sessions->lock();
      auto& session =
          (*sessions)
              ->emplace(window, c.runtime_ended ? runtime_session(editor, "/bin/true") : cat_session(editor))
              .first->second;
      workspace = session.workspace.path();
      pid = session.child.pid();
    }
    if (c.runtime_ended) {
      ASSERT_TRUE(test_support::ended_within(pid));
    }
    if (c.page_load) {
      ASSERT_TRUE(app_.platform().finish_page_load(editor, *c.page_load));
    }

    auto kept = app_.platform().request_close(window);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept) << "the close request itself is always refused";
    if (c.page_asked) {
      EXPECT_THAT(*app_.platform().evaluated_scripts(editor), ::testing::ElementsAre(shell::project_close_script));
      EXPECT_TRUE(app_.platform().window(window).has_value());
      EXPECT_TRUE((*shell_.sessions->lock())->contains(window));
      ASSERT_TRUE(app_.app().webview(editor)->close());
      (*shell_.sessions->lock())->erase(window);
    } else {
      // Gone already, or never asked.
      const auto scripts = app_.platform().evaluated_scripts(editor);
      EXPECT_TRUE(!scripts || scripts->empty());
      EXPECT_TRUE(eventually([&] { return !app_.platform().window(window).has_value(); })) << "the window stayed open";
      EXPECT_FALSE((*shell_.sessions->lock())->contains(window));
      EXPECT_FALSE(std::filesystem::exists(workspace));
    }
  }
}

// A cloud page is asked only when it can hear project-close: one with no
// page (none loaded yet, the cloud scheme's error page, or a page whose web
// process ended) is closed as its own close_project would close it, and its
// window goes.
TEST_F(RunEvents, ACloseRequestClosesACloudProjectWhosePageCannotAnswer) {
  struct Case {
    const char* what;
    std::vector<bool> loads;  // the load outcomes the platform reported, in order
  };
  const std::vector<Case> cases = {
      {"no page has loaded yet", {}},
      {"the cloud scheme answered the page with an error", {false}},
      {"the page loaded, then its web process ended", {true, false}},
  };
  int number = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string window = "launcher-" + std::to_string(number);
    const std::string cloud = "cloud-p" + std::to_string(number++);
    framework::WindowConfig config;
    config.label = window;
    ASSERT_TRUE(app_.app().create_window(config));
    ASSERT_TRUE(add_child(window, cloud));
    for (const bool succeeded : c.loads) {
      ASSERT_TRUE(app_.platform().finish_page_load(cloud, succeeded));
    }

    auto kept = app_.platform().request_close(window);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept) << "the close request itself is always refused";
    EXPECT_TRUE(eventually([&] { return !app_.platform().window(window).has_value(); })) << "the window stayed open";
    const auto scripts = app_.platform().evaluated_scripts(cloud);
    EXPECT_TRUE(!scripts || scripts->empty()) << "the page was asked";
  }
}

// The UI thread only tries the map: with the map held elsewhere (an open
// waiting for its runtime holds it for up to 45 seconds), a close request is
// answered at once. A loaded page is asked, as its runtime is not known to
// have ended; a project without a page is closed once the map is free.
TEST_F(RunEvents, ACloseRequestNeverWaitsForTheSessionMap) {
  for (const bool page_loaded : {true, false}) {
    SCOPED_TRACE(page_loaded ? "a loaded page" : "no page");
    const std::string editor = page_loaded ? "editor-1" : "editor-2";
    ASSERT_TRUE(add_child("launcher-1", editor));
    if (page_loaded) {
      ASSERT_TRUE(app_.platform().finish_page_load(editor, true));
    }
    std::filesystem::path workspace;
    {
      auto sessions = shell_.sessions->lock();
      workspace = (*sessions)->emplace("launcher-1", cat_session(editor)).first->second.workspace.path();
    }
    std::future<framework::Result<bool>> request;
    bool answered_while_held = false;
    {
      auto held = shell_.sessions->lock();
      request = std::async(std::launch::async, [&] { return app_.platform().request_close("launcher-1"); });
      answered_while_held = request.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    ASSERT_TRUE(answered_while_held) << "the UI thread waited for the session map";
    auto kept = request.get();
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept);
    if (page_loaded) {
      EXPECT_THAT(*app_.platform().evaluated_scripts(editor), ::testing::ElementsAre(shell::project_close_script));
      ASSERT_TRUE(app_.app().webview(editor)->close());
      (*shell_.sessions->lock())->erase("launcher-1");
    } else {
      EXPECT_TRUE(eventually([&] { return !app_.platform().window("launcher-1").has_value(); }));
      EXPECT_FALSE(std::filesystem::exists(workspace));
    }
  }
}

TEST_F(RunEvents, DestroyedWindowStopsItsSessionOffTheUiThread) {
  // This runtime ignores its closed input: stopping it takes the whole
  // 5-second wait, which the UI thread must not sit through. It ends by
  // itself a little later.
  std::filesystem::path workspace;
  {
    auto sessions = shell_.sessions->lock();
    ASSERT_TRUE(sessions.has_value());
    auto& session = (*sessions)->emplace("launcher-1", runtime_session("editor-1", "/bin/sleep", {"8"})).first->second;
    workspace = session.workspace.path();
  }
  ASSERT_TRUE(std::filesystem::exists(workspace));

  // Had the UI thread stopped the session, destroy would come back only once
  // the session was dropped with its workspace.
  ASSERT_TRUE(app_.platform().destroy("launcher-1"));
  EXPECT_TRUE(std::filesystem::exists(workspace)) << "the UI thread sat through the stop";
  EXPECT_TRUE(eventually([&] {
    auto sessions = shell_.sessions->lock();
    return (*sessions)->empty();
  }));
  // The session is dropped once the wait is over.
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(workspace); }));
}

TEST_F(RunEvents, ExitStopsEverySessionAndEmptiesTheMap) {
  // The second runtime needs a moment after its input closes before it ends;
  // exit waits for it, so its mark is there once the run is over.
  const test_support::TempDir marks;
  const auto ended_mark = marks.path() / "ended";
  std::vector<std::filesystem::path> workspaces;
  {
    auto sessions = shell_.sessions->lock();
    (*sessions)->emplace("launcher", cat_session("editor-1"));
    (*sessions)->emplace(
        "launcher-1",
        runtime_session("editor-2", "/bin/sh", {"-c", "cat >/dev/null; sleep 1; touch \"$0\"", ended_mark.string()}));
    for (const auto& [label, session] : **sessions) workspaces.push_back(session.workspace.path());
  }
  ASSERT_TRUE(app_.finish().has_value());
  EXPECT_TRUE(std::filesystem::exists(ended_mark));
  auto sessions = shell_.sessions->lock();
  EXPECT_TRUE((*sessions)->empty());
  for (const auto& workspace : workspaces) EXPECT_FALSE(std::filesystem::exists(workspace)) << workspace;
}

TEST_F(RunEvents, ExitWithAPoisonedMapStopsNothing) {
  std::filesystem::path workspace;
  {
    auto sessions = shell_.sessions->lock();
    (*sessions)->emplace("launcher", cat_session("editor-1"));
    workspace = (*sessions)->at("launcher").workspace.path();
  }
  std::thread([&] {
    try {
      auto held = shell_.sessions->lock();
      throw std::runtime_error("failed while holding the map");
    } catch (const std::runtime_error&) {
    }
  }).join();
  ASSERT_TRUE(shell_.sessions->is_poisoned());
  ASSERT_TRUE(app_.finish().has_value());
  EXPECT_TRUE(std::filesystem::exists(workspace));
}

// The race the exit handler is built for: a task holds the session map and
// waits for the UI thread (as opening a project does while its web view is
// added) just as the program exits, and the exit handler wants the same lock
// on the UI thread.
TEST(ExitRace, TheExitHandlerServesTheUiWorkOfATaskHoldingTheMapThenStopsTheSessions) {
  // Long enough for any loaded machine, and well within the harness's own wait,
  // so that a deadlock ends as a failure instead of a hung test.
  constexpr auto deadlock_limit = std::chrono::seconds(20);
  ConfigHome home;
  Shell shell;
  std::filesystem::path workspace;
  {
    auto sessions = shell.sessions->lock();
    workspace = (*sessions)->emplace("launcher", cat_session("editor-1")).first->second.workspace.path();
  }
  std::promise<void> exit_reached;
  auto exit_seen = exit_reached.get_future().share();
  HeadlessApp app;
  ASSERT_TRUE(app.start(shell.builder(), shell_context({"launcher"}, "vanto.app"),
                        [&exit_reached](const framework::App& running, framework::RunEvent& event) {
                          if (event.kind() == framework::RunEvent::Kind::exit) exit_reached.set_value();
                          shell::handle_run_event(running, event);
                        }));

  std::promise<void> holding;
  auto held = holding.get_future();
  auto task = app.app().runtime().spawn_blocking([&, application = app.app()]() -> support::Result<bool> {
    TRY_ASSIGN(auto sessions, shell.sessions->lock());
    holding.set_value();
    if (exit_seen.wait_for(deadlock_limit) != std::future_status::ready) return support::fail("no exit event came");
    // App::run_on_ui is this with a wait that has no end; here it has one.
    auto served = std::make_shared<std::promise<bool>>();
    auto answer = served->get_future();
    application.post_to_ui([served, application] { served->set_value(application.on_ui_thread()); });
    if (answer.wait_for(deadlock_limit) != std::future_status::ready) {
      return support::fail("deadlock: the UI thread did not serve a task that holds the session map");
    }
    return answer.get();
  });
  ASSERT_EQ(held.wait_for(deadlock_limit), std::future_status::ready);

  auto outcome = app.finish(3 * deadlock_limit);
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->exit_code, 0);
  auto finished = std::move(task).wait();
  ASSERT_TRUE(finished.has_value()) << finished.error();
  const support::Result<bool>& served_on_ui = *finished;
  ASSERT_TRUE(served_on_ui.has_value()) << served_on_ui.error();
  EXPECT_TRUE(*served_on_ui);
  // Then the exit handler had the lock and stopped the session.
  EXPECT_TRUE((*shell.sessions->lock())->empty());
  EXPECT_FALSE(std::filesystem::exists(workspace));
}

}  // namespace
