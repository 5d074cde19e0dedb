#pragma once

// The fixture of the e2e tests: one private X session (Xvfb + openbox) per
// test program, and programs started in it with homes of their own under the
// test's temporary folder. Without Xvfb or openbox every test fails, saying
// what is missing: the tests never pass by not running.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "harness/app_process.hpp"
#include "harness/x_session.hpp"
#include "harness/x_windows.hpp"

namespace e2e {

class E2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static XSession& x();

  // Starts the program (vanto_e2e_app by default) with a home under this
  // test's temporary folder ("home" unless named) and waits for READY (for
  // a program that prints none, wait_ready = false). Null, with the test
  // failed, when it does not start or get ready. A new home is a first start:
  // the launcher window comes up maximized.
  AppProcess* start_app(std::vector<std::string> args = {}, const std::string& home = "home",
                        const std::filesystem::path& program = VANTO_E2E_APP, bool wait_ready = true);

  // Adds a child web view showing the e2e test page to the launcher window,
  // at the top left, and waits for the page to report that it has loaded.
  static void add_page_child(AppProcess& app, const std::string& label, int width, int height,
                             bool auto_resize = false);

  // The window-state file in that home ($XDG_CONFIG_HOME/<identifier>/.window-state.json).
  std::filesystem::path window_state_file(const std::string& home = "home") const;
  // The launcher's entry in that home's window-state file; null, with the
  // test failed, when there is none.
  support::Json saved_launcher_state(const std::string& home = "home");
  // Makes the next start in that home not a first one: a state file that
  // keeps no window, so the launcher opens unmaximized at its declared 1100x760.
  void seed_empty_window_state(const std::string& home = "home");

  // Polls until the program says the window's inner size is width x height.
  static bool wait_for_inner_size(AppProcess& app, const std::string& window, int width, int height);
  // The page's own view of its size, [innerWidth, innerHeight]; null, with
  // the test failed, when the script does not answer.
  static support::Json page_size(AppProcess& app, const std::string& webview);
  // Polls until the page's own view of its size is `expected`.
  static bool wait_for_page_size(AppProcess& app, const std::string& webview, const support::Json& expected);
  // Whether the page has (or gets, within page_wait_limit) the focus: WebKit
  // tells a page of a focus change a little later, not in order with scripts.
  static bool page_gets_focus(AppProcess& app, const std::string& webview);

  // What the window manager says about a window (see x_windows.hpp).
  support::Result<XWindowFacts> x_facts(const std::string& id);
  // Polls until the window's maximized state is `maximized`.
  bool wait_for_maximized(const std::string& id, bool maximized, std::chrono::milliseconds timeout = answer_limit);

  // X windows whose name matches the regular expression (xdotool search --name).
  std::vector<std::string> windows_named(const std::string& pattern);
  // Waits until one such window exists and gives its id, or "" after the limit.
  std::string wait_for_window(const std::string& pattern, std::chrono::milliseconds timeout = answer_limit);
  // Until a picture of the window has more than `colours` distinct colours.
  bool wait_for_painted_window(const std::string& id, int colours, std::chrono::milliseconds timeout = answer_limit);
  // A picture of the whole screen, <build>/tests/e2e/screenshots/<name>.png.
  std::filesystem::path screenshot(const std::string& name);

  test_support::TempDir temp_;
  // "NAME=value" entries that programs started from now on find in their
  // environment besides the clean one, or in place of its entry of that name.
  std::vector<std::string> app_environment_;
  // The standard descriptors programs started from now on start without.
  std::vector<int> app_closed_descriptors_;
  // The soft descriptor limit programs started from now on start with.
  std::optional<unsigned long> app_soft_descriptor_limit_;

 private:
  std::vector<std::unique_ptr<AppProcess>> apps_;
};

// For tests that all drive one vanto_e2e_app, started before each test.
class RunningAppTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    app_ = start_app();
    ASSERT_TRUE(app_);
  }

  AppProcess* app_ = nullptr;
};

// JSON to compare without regard to the order of object members, which
// JavaScript engines do not always keep.
inline nlohmann::json unordered(const support::Json& value) { return nlohmann::json::parse(value.dump()); }

}  // namespace e2e
