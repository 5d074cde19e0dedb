// Work from other threads reaches the UI thread, failures come back to the
// caller, and nothing hangs once the loop is gone.

#include <gtest/gtest.h>

#include <thread>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "framework/dialogs/dialogs.hpp"
#include "support/tasks/task.hpp"

namespace {

using framework::App;
using support::tasks::Task;
using test_support::HeadlessApp;
using test_support::minimal_context;

// Tasks take the application by pointer: the test's handle outlives them.
Task<framework::Result<std::string>> retitle(const App* app) {
  // Runs on the runtime, away from the UI thread. Each failing step becomes a failed Result
  // carrying its text. On success the value is the title read back from the window.
  auto window = app->window("main");
  if (!window) co_return support::fail("no main window");
  auto set = window->set_title("From a task");
  if (!set) co_return support::fail(set.error());
  co_return window->title();
}

Task<framework::Result<std::thread::id>> ui_thread_of(const App* app) {
  co_return co_await app->runtime().run_on_ui([] { return std::this_thread::get_id(); });
}

class UiThreadTest : public ::testing::Test {
 protected:
  // The setup hook records the id of the thread it runs on, and the tests treat that id as the UI
  // thread. If start fails, the fixture stops the test here.
  void SetUp() override {
    framework::Builder builder;
    builder.setup([this](const App&) -> framework::Status {
      ui_thread = std::this_thread::get_id();
      return support::ok();
    });
    ASSERT_TRUE(harness.start(std::move(builder), minimal_context()));
  }

  HeadlessApp harness;
  std::thread::id ui_thread;  // written by the setup hook, before start() returns
};

TEST_F(UiThreadTest, ATaskOnTheRuntimeSetsATitleAndGetsTheResult) {
  const App& app = harness.app();
  auto result = app.runtime().spawn(retitle(&app)).wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, "From a task");
  EXPECT_EQ(harness.platform().window("main")->title, "From a task");
}

TEST_F(UiThreadTest, AnAwaitedUiStepRunsOnTheUiThread) {
  const App& app = harness.app();
  // wait() wraps the task's own Result, so both levels are checked before the thread ids are
  // compared.
  auto thread = app.runtime().spawn(ui_thread_of(&app)).wait();
  ASSERT_TRUE(thread);
  ASSERT_TRUE(*thread);
  EXPECT_EQ(**thread, ui_thread);
}

TEST_F(UiThreadTest, RunOnUiFromAWorkerThreadRunsThere) {
  const App& app = harness.app();
  framework::Result<std::thread::id> ran_on;
  // The lambda runs on the UI thread while the worker waits for its result. After join, the test's
  // own thread must not count as the UI thread.
  std::thread worker([&] { ran_on = app.run_on_ui([] { return std::this_thread::get_id(); }); });
  worker.join();
  ASSERT_TRUE(ran_on);
  EXPECT_EQ(*ran_on, ui_thread);
  EXPECT_FALSE(app.on_ui_thread());
}

TEST_F(UiThreadTest, InjectedFailuresReachTheCallerAsTheirText) {
  const App& app = harness.app();
  auto main = app.window("main");
  framework::WebviewConfig launcher;
  launcher.label = "launcher";
  launcher.url = "app://localhost/launcher.html";
  auto child = main->add_child(launcher, {}, {});
  ASSERT_TRUE(child);

  // Each fail call makes one named platform operation fail with the given text, for the "launcher"
  // label or, with std::nullopt, with no label given. The second hide succeeds, so an injected
  // failure is spent after one call, and the webview ends up hidden.
  harness.platform().fail("hide_webview", "launcher", "hide failed");
  harness.platform().fail("maximize", std::nullopt, "no maximizing");
  EXPECT_EQ(child->hide(), support::fail("hide failed"));
  EXPECT_EQ(main->maximize(), support::fail("no maximizing"));
  EXPECT_TRUE(child->hide());
  EXPECT_TRUE(harness.platform().webview("launcher")->visible == false);

  harness.platform().fail("add_child_webview", "second", "no room");
  launcher.label = "second";
  EXPECT_EQ(main->add_child(launcher, {}, {}).error(), "no room");
  // When the platform refuses the child webview, the framework must not keep a "second" webview of
  // its own.
  EXPECT_FALSE(app.webview("second").has_value());  // the framework forgot it again
}

TEST_F(UiThreadTest, DialogsWaitForTheirAnswerOffTheUiThreadOnly) {
  const App& app = harness.app();
  harness.platform().script_message_dialog(std::optional<std::string>("Discard"));
  framework::dialogs::MessageDialogOptions options;
  options.title = "Unsaved changes";
  options.buttons = {"Save", "Discard"};

  // spawn_blocking runs the dialog off the UI thread, where it can wait for the scripted
  // "Discard". The same call made through run_on_ui is refused with an error instead of showing
  // the dialog.
  auto answer = app.runtime().spawn_blocking([&] { return app.dialogs().message(options); }).wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "Discard");
  EXPECT_EQ(harness.platform().message_dialogs_shown().at(0).title, "Unsaved changes");

  auto refused = app.run_on_ui([&] { return app.dialogs().message(options); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "a dialog cannot wait for its answer on the UI thread");
}

TEST_F(UiThreadTest, AfterTheLoopHasEndedUiCallsAnswerInsteadOfHanging) {
  App app = harness.app();
  auto main = app.window("main");
  ASSERT_TRUE(main);
  ASSERT_TRUE(harness.finish());

  // Once finish() has ended the loop, every UI call must return loop_ended_text instead of waiting
  // forever. This covers setters on a window fetched earlier, run_on_ui, create_window and a call
  // from another thread.
  EXPECT_EQ(main->set_title("late"), support::fail(framework::loop_ended_text));
  EXPECT_EQ(app.run_on_ui([] { return 1; }), support::fail(framework::loop_ended_text));
  framework::WindowConfig config;
  config.label = "late";
  EXPECT_EQ(app.create_window(config).error(), framework::loop_ended_text);
  std::thread worker([&] { EXPECT_EQ(app.run_on_ui([] {}), support::fail(framework::loop_ended_text)); });
  worker.join();
}

}  // namespace
