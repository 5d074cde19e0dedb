#pragma once

// The program started with the stand-in local runtime as its runtime
// (VANTO_LOCAL_RUNTIME) and a control folder of the test's own, for the
// tests that open projects: control_ steers each run and reads its records.
// StandInRuntime only names them in app_environment_, for tests that start
// the program themselves; StandInRuntimeTest also starts it once (app_).

#include <string>

#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "e2e_fixture.hpp"

namespace e2e {

class StandInRuntime : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    const auto location = test_support::local_runtime::make_runtime_folder(temp_ / "runtime");
    const auto [control_name, control_folder] = control_.environment();
    app_environment_ = {"VANTO_LOCAL_RUNTIME=" + location.runtime.string(), control_name + "=" + control_folder};
  }

  test_support::local_runtime::RuntimeControl control_;
};

class StandInRuntimeTest : public StandInRuntime {
 protected:
  void SetUp() override {
    StandInRuntime::SetUp();
    if (HasFatalFailure()) return;
    app_ = start_app();
    ASSERT_TRUE(app_);
  }

  // What `body` returns in `webview`'s page: its value, {"error": …} when it
  // threw, "no outcome" when the program could not run it (or not within `limit`).
  support::Json in_page(const std::string& webview, const std::string& body,
                        std::chrono::milliseconds limit = answer_limit) {
    auto outcome = app_->run_in_page(webview, body, limit);
    EXPECT_TRUE(outcome) << outcome.error();
    if (!outcome) return support::Json("no outcome");
    if (outcome->contains("error")) return support::Json{{"error", (*outcome)["error"]}};
    return outcome->value("value", support::Json());
  }

  // The program's answer to a query of its control channel about `label`.
  support::Json query(const std::string& command, const std::string& label) {
    auto answer = app_->command({{command, label}});
    return answer ? *answer : support::Json{{"failed", answer.error()}};
  }

  AppProcess* app_ = nullptr;
};

}  // namespace e2e
