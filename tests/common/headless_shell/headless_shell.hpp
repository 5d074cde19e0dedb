#pragma once

// The shell on the headless platform, for the tests that meet it as its pages
// do: an application run by a HeadlessApp, either the whole shell as
// start_application assembles it or the part a test builds itself, with
// environment variables set before it starts and put back after it has
// ended, the child web views a test adds, and the pages' calls and requests
// waited for within a generous bound.
//
//   HeadlessShell shell({{"XDG_CONFIG_HOME", config.string()}});
//   ASSERT_TRUE(shell.start_shell(test_support::minimal_context({"launcher"})));
//   EXPECT_EQ(shell.call("launcher", "import_kind", {{"source", path}}), "single");
//   auto pending = shell.get("editor-1", "vanto-editor", "vanto-editor://localhost/");
//   EXPECT_EQ(HeadlessShell::answer_of(pending).status, 503);

#include <chrono>
#include <future>
#include <string>

#include "common/headless/headless_app.hpp"
#include "common/scoped_environment.hpp"
#include "framework/invocation.hpp"
#include "framework/scheme.hpp"
#include "shell/startup.hpp"
#include "support/json.hpp"

namespace test_support {

class HeadlessShell {
 public:
  static constexpr std::chrono::seconds patience{30};

  // Variables with a value of none are unset. Set here, before any thread of
  // the application exists.
  explicit HeadlessShell(const ScopedEnvironment::Values& environment = {});
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // The whole shell (start_application and the shell's run events) on this
  // harness's platform; `options.make_platform` is set here.
  framework::Status start_shell(framework::Context context, shell::StartupOptions options = {});
  // An application the test assembles from `builder`.
  framework::Status start(framework::Builder builder, framework::Context context,
                          framework::RunEventHandler handler = {});

  const framework::App& app() const { return harness_.app(); }
  platform::headless::HeadlessPlatform& platform() const { return harness_.platform(); }
  HeadlessApp& harness() { return harness_; }
  ScopedEnvironment& environment() { return environment_; }

  // A child web view `label` of `window` at `url`, as a page the test adds.
  framework::Status add_child(const framework::Label& window, const framework::Label& label, const std::string& url);

  // The page's call without waiting; an answer of "call failed: <why>" (not
  // ok) when the platform would not make it.
  std::future<framework::InvokeAnswer> start_call(const framework::Label& caller, const std::string& command,
                                                  support::Json arguments = support::Json::object());
  // The call waited for: its answer as answer_text gives it; "call failed:
  // <why>" when it could not be made or no answer came within `limit`.
  std::string call(const framework::Label& caller, const std::string& command,
                   support::Json arguments = support::Json::object(), std::chrono::milliseconds limit = patience);

  // A request of `webview` under `scheme`; fails the test (and gives an
  // invalid future) when the platform would not send it.
  std::future<framework::SchemeResponse> request(const framework::Label& webview, const std::string& scheme,
                                                 framework::SchemeRequest request);
  std::future<framework::SchemeResponse> get(const framework::Label& webview, const std::string& scheme,
                                             const std::string& uri);
  // Waits for the answer; fails the test (and gives status 0) when there is
  // none within `patience`.
  static framework::SchemeResponse answer_of(std::future<framework::SchemeResponse>& pending);

 private:
  // Declared first: the application ends before the environment is put back.
  ScopedEnvironment environment_;
  HeadlessApp harness_;
};

}  // namespace test_support
