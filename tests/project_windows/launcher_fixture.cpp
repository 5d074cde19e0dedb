/*
 * Builds the application the shell runs for launcher windows on the headless platform, plus
 * helpers for the tests. launcher_context gives the window config and start installs menus,
 * dispatcher and run-event handler. open runs open_launcher_window inside a task spawned on the
 * app's runtime and blocks until it finishes. Launcher numbers are process-wide, so windows_since
 * and opened_since find new windows by comparing against an earlier snapshot.
 */
#include "launcher_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/headless/minimal_context.hpp"
#include "project_menu/install_menus.hpp"
#include "project_windows/launcher_window.hpp"
#include "shell/dispatcher.hpp"
#include "shell/run_events.hpp"
#include "support/tasks/task.hpp"

namespace project_windows_test {

namespace {

// Parameters are taken by value so the coroutine frame owns them. The UI-thread check makes a test
// fail if the task were run there.
support::tasks::Task<support::Status> open_in_task(framework::App app, std::optional<std::string> action,
                                                   std::optional<std::filesystem::path> project) {
  if (app.on_ui_thread()) co_return support::fail("the task ran on the UI thread");
  co_return project_windows::open_launcher_window(app, std::move(action), std::move(project));
}

}  // namespace

framework::Context launcher_context(std::vector<Label> more) {
  // Inserted at the front so "launcher" is the first declared window.
  more.insert(more.begin(), "launcher");
  framework::Context context = test_support::minimal_context(std::move(more));
  // Every declared window, "launcher" included, gets the same size.
  for (auto& window : context.config.windows) {
    window.width = 1100;
    window.height = 760;
  }
  return context;
}

void LauncherApp::start(framework::Context context) {
  framework::Builder builder;
  builder.setup([](const framework::App& app) { return project_menu::install_menus(app); });
  builder.invoke_handler(shell::dispatch_command);
  // ASSERT inside a void method, so callers wrap start in ASSERT_NO_FATAL_FAILURE to stop on
  // failure.
  auto started = harness_.start(std::move(builder), std::move(context), shell::handle_run_event);
  ASSERT_TRUE(started) << started.error();
}

support::Status LauncherApp::open(std::optional<std::string> action, std::optional<std::filesystem::path> project) {
  // wait blocks the test thread. An error here means the task itself failed; otherwise the task's
  // own status is passed through.
  auto finished = app().runtime().spawn(open_in_task(app(), std::move(action), std::move(project))).wait();
  if (!finished) return support::fail("the task failed: " + finished.error());
  return *finished;
}

std::vector<Label> LauncherApp::windows_since(const std::vector<Label>& before) const {
  std::vector<Label> added;
  for (const auto& label : platform().windows()) {
    if (std::ranges::find(before, label) == before.end()) added.push_back(label);
  }
  return added;
}

std::optional<platform::headless::WindowRecord> LauncherApp::opened_since(const std::vector<Label>& before) const {
  const auto added = windows_since(before);
  // The failure is recorded, yet the caller gets nullopt and can go on.
  EXPECT_EQ(added.size(), 1u) << "windows opened: " << added.size();
  if (added.size() != 1) return std::nullopt;
  auto record = platform().window(added.front());
  EXPECT_TRUE(record) << record.error();
  if (!record) return std::nullopt;
  return *record;
}

std::vector<std::string> LauncherApp::init_scripts(const Label& webview) const {
  auto record = platform().webview(webview);
  EXPECT_TRUE(record) << record.error();
  return record ? record->init_scripts : std::vector<std::string>{};
}

std::string text_of(const support::Status& status) { return status ? "ok" : status.error(); }

std::string start_script_for(const char* action, const char* project) {
  // A null pointer becomes JSON null and anything else is quoted unescaped. ("open", nullptr)
  // gives window.__vantoStart = {"action":"open","project":null};
  auto text = [](const char* value) { return value ? "\"" + std::string(value) + "\"" : std::string("null"); };
  return "window.__vantoStart = {\"action\":" + text(action) + ",\"project\":" + text(project) + "};";
}

}  // namespace project_windows_test
