/*
 * Wraps a HeadlessApp together with a ScopedEnvironment and makes page calls and scheme requests
 * through the harness's platform. start_shell hands that platform to shell::start_application
 * through options.make_platform, while start builds from a builder as the harness does. The
 * remaining methods use app() or harness_.platform(); app() is valid only after a successful
 * start. Failures come back either as strings beginning "call failed:" or as non-fatal gtest
 * failures in request and answer_of.
 */
#include "common/headless_shell/headless_shell.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "common/headless/page_calls.hpp"
#include "shell/run_events.hpp"

namespace test_support {

// environment_ is declared first, so the variables are set before harness_ and its platform are
// constructed.
HeadlessShell::HeadlessShell(const ScopedEnvironment::Values& environment) : environment_(environment) {}

framework::Status HeadlessShell::start_shell(framework::Context context, shell::StartupOptions options) {
  return harness_.start_with(
      [&](std::unique_ptr<platform::headless::HeadlessPlatform> platform) {
        // make_platform captures the callback's parameter by reference and is valid only while
        // start_with runs build. Its first call moves the platform out; any later call would get
        // an empty pointer.
        options.make_platform =
            [&platform](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
          return std::unique_ptr<framework::Platform>(std::move(platform));
        };
        return shell::start_application(std::move(context), std::move(options));
      },
      shell::handle_run_event);
}

framework::Status HeadlessShell::start(framework::Builder builder, framework::Context context,
                                       framework::RunEventHandler handler) {
  return harness_.start(std::move(builder), std::move(context), std::move(handler));
}

framework::Status HeadlessShell::add_child(const framework::Label& window, const framework::Label& label,
                                           const std::string& url) {
  auto parent = app().window(window);
  if (!parent) return support::fail("no window " + window);
  framework::WebviewConfig config;
  config.label = label;
  config.url = url;
  // The child gets the fixed values {0, 0} and {800, 600}, whatever the parent's size.
  auto added = parent->add_child(std::move(config), {0, 0}, {800, 600});
  if (!added) return support::fail(added.error());
  return support::ok();
}

std::future<framework::InvokeAnswer> HeadlessShell::start_call(const framework::Label& caller,
                                                               const std::string& command, support::Json arguments) {
  auto pending = harness_.platform().invoke(caller, command, std::move(arguments));
  if (!pending) {
    // Returns an already ready future holding a not-ok answer; answer_text on it gives "error:
    // call failed: <why>".
    std::promise<framework::InvokeAnswer> failed;
    failed.set_value({false, "call failed: " + pending.error()});
    return failed.get_future();
  }
  return std::move(*pending);
}

std::string HeadlessShell::call(const framework::Label& caller, const std::string& command, support::Json arguments,
                                std::chrono::milliseconds limit) {
  // This does not go through start_call, so a refused call reads "call failed: <why>" rather than
  // "error: call failed: <why>".
  auto pending = harness_.platform().invoke(caller, command, std::move(arguments));
  if (!pending) return "call failed: " + pending.error();
  if (pending->wait_for(limit) != std::future_status::ready) return "call failed: no answer in time";
  return answer_text(pending->get());
}

std::future<framework::SchemeResponse> HeadlessShell::request(const framework::Label& webview,
                                                              const std::string& scheme,
                                                              framework::SchemeRequest request) {
  auto pending = harness_.platform().request(webview, scheme, std::move(request));
  // The failure is non-fatal, so the test goes on; the invalid future returned next is caught by
  // answer_of.
  EXPECT_TRUE(pending) << pending.error();
  if (!pending) return {};
  return std::move(*pending);
}

std::future<framework::SchemeResponse> HeadlessShell::get(const framework::Label& webview, const std::string& scheme,
                                                          const std::string& uri) {
  return request(webview, scheme, get_request(uri));
}

framework::SchemeResponse HeadlessShell::answer_of(std::future<framework::SchemeResponse>& pending) {
  // valid() is checked first, because calling wait_for on an invalid future is undefined.
  if (!pending.valid() || pending.wait_for(patience) != std::future_status::ready) {
    ADD_FAILURE() << "no answer";
    // Status 0 is no HTTP status, so any comparison with an expected status fails as well.
    return {.status = 0, .headers = {}, .body = {}};
  }
  return pending.get();
}

}  // namespace test_support
