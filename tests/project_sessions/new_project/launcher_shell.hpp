#pragma once

// The shell as a launcher page meets it, for the launcher commands' tests: a
// headless application (test_support::HeadlessShell) whose commands go
// through the real dispatcher, with environment variables
// (VANTO_LOCAL_RUNTIME, the stand-in's control folder) set before it starts
// and put back after it has ended.
//
//   LauncherShell shell({{"VANTO_LOCAL_RUNTIME", runtime.string()}, control.environment()});
//   ASSERT_TRUE(shell.start());
//   EXPECT_EQ(shell.call("launcher", "import_kind", {{"source", path}}), "single");

#include <cstddef>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "common/headless_shell/headless_shell.hpp"
#include "common/scoped_environment.hpp"
#include "framework/invocation.hpp"
#include "support/json.hpp"

namespace project_sessions_test {

// One web view of each kind of caller.
inline const std::vector<framework::Label> caller_webviews = {"launcher", "launcher-3", "editor-1", "cloud-abc",
                                                              "tool"};

class LauncherShell {
 public:
  // Variables with a value of none are unset. Set here, before any thread of
  // the application exists.
  explicit LauncherShell(const test_support::ScopedEnvironment::Values& environment) : shell_(environment) {}

  // Starts the application with `workers` workers and a web view (in a window
  // of its own) for each label.
  framework::Status start(std::size_t workers = 2, std::vector<framework::Label> webviews = caller_webviews);

  const framework::App& app() const { return shell_.app(); }

  // The page's call, waited for: its answer as one text, the value (a string
  // as it is, anything else as JSON) or "error: <text>" for a refusal;
  // "call failed: <why>" when no answer came.
  std::string call(const framework::Label& caller, const std::string& command,
                   support::Json arguments = support::Json::object()) {
    return shell_.call(caller, command, std::move(arguments));
  }

  // The call without waiting for its answer.
  std::future<framework::InvokeAnswer> start_call(const framework::Label& caller, const std::string& command,
                                                  support::Json arguments = support::Json::object()) {
    return shell_.start_call(caller, command, std::move(arguments));
  }

 private:
  test_support::HeadlessShell shell_;
};

}  // namespace project_sessions_test
