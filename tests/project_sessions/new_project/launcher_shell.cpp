#include "launcher_shell.hpp"

#include <utility>

#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "shell/dispatcher.hpp"

namespace project_sessions_test {

framework::Status LauncherShell::start(std::size_t workers, std::vector<framework::Label> webviews) {
  framework::Builder builder;
  builder.runtime_options({.workers = workers, .max_blocking_threads = 512});
  builder.invoke_handler(shell::dispatch_command);
  return harness_.start(std::move(builder), test_support::minimal_context(std::move(webviews)));
}

std::future<framework::InvokeAnswer> LauncherShell::start_call(const framework::Label& caller,
                                                               const std::string& command, support::Json arguments) {
  auto pending = harness_.platform().invoke(caller, command, std::move(arguments));
  if (!pending) {
    std::promise<framework::InvokeAnswer> failed;
    failed.set_value({false, "call failed: " + pending.error()});
    return failed.get_future();
  }
  return std::move(*pending);
}

std::string LauncherShell::call(const framework::Label& caller, const std::string& command,
                                support::Json arguments) {
  auto answer = test_support::invoke_and_wait(harness_.platform(), caller, command, std::move(arguments));
  if (!answer) return "call failed: " + answer.error();
  return test_support::answer_text(*answer);
}

}  // namespace project_sessions_test
