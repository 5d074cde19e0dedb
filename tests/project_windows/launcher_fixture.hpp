#pragma once

// An application on the headless platform as the shell runs it for launcher
// windows: the menus installed by the setup hook, the shell's dispatcher and
// run-event handler. Its first declared window is "launcher", 1100x760 like
// the shipped one. Launcher numbers are process-wide, so tests find a new
// window by what was not there before.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "framework/app.hpp"

namespace project_windows_test {

using framework::Label;

// "launcher" first, then `more`, each 1100x760 on "index.html".
framework::Context launcher_context(std::vector<Label> more = {});

class LauncherApp {
 public:
  void start(framework::Context context = launcher_context());

  const framework::App& app() const { return harness_.app(); }
  platform::headless::HeadlessPlatform& platform() const { return harness_.platform(); }

  // open_launcher_window, called from a task as its callers call it.
  support::Status open(std::optional<std::string> action = std::nullopt,
                       std::optional<std::filesystem::path> project = std::nullopt);

  // The windows that exist now and did not in `before`.
  std::vector<Label> windows_since(const std::vector<Label>& before) const;
  // The one window opened since `before`; the test fails without exactly one.
  std::optional<platform::headless::WindowRecord> opened_since(const std::vector<Label>& before) const;
  // The scripts the window's own web view runs at document start, in order.
  std::vector<std::string> init_scripts(const Label& webview) const;

 private:
  test_support::HeadlessApp harness_;
};

// "ok", or the error text: readable where a test compares outcomes.
std::string text_of(const support::Status& status);

// The start script for an action and a project that need no escaping; null: none.
std::string start_script_for(const char* action, const char* project);

}  // namespace project_windows_test
