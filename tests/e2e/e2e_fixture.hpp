#pragma once

// The fixture of the e2e tests: one private X session (Xvfb + openbox) per
// test program, and programs started in it with homes of their own under the
// test's temporary folder. Without Xvfb or openbox every test fails, saying
// what is missing: the tests never pass by not running.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "harness/app_process.hpp"
#include "harness/x_session.hpp"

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
  // failed, when it does not start or get ready.
  AppProcess* start_app(std::vector<std::string> args = {}, const std::string& home = "home",
                        const std::filesystem::path& program = VANTO_E2E_APP, bool wait_ready = true);

  // X windows whose name matches the regular expression (xdotool search --name).
  std::vector<std::string> windows_named(const std::string& pattern);
  // Waits until one such window exists and gives its id, or "" after the limit.
  std::string wait_for_window(const std::string& pattern, std::chrono::milliseconds timeout = answer_limit);
  // Until a picture of the window has more than `colours` distinct colours.
  bool wait_for_painted_window(const std::string& id, int colours, std::chrono::milliseconds timeout = answer_limit);
  // A picture of the whole screen, <build>/tests/e2e/screenshots/<name>.png.
  std::filesystem::path screenshot(const std::string& name);

  test_support::TempDir temp_;

 private:
  std::vector<std::unique_ptr<AppProcess>> apps_;
};

// JSON to compare without regard to the order of object members, which
// JavaScript engines do not always keep.
inline nlohmann::json unordered(const support::Json& value) { return nlohmann::json::parse(value.dump()); }

}  // namespace e2e
