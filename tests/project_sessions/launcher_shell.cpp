/*
 * Starts a headless shell with the real command dispatcher and sends invoke calls to it as a named
 * page, turning each answer into plain text. start must succeed before start_call or call; call
 * waits on start_call's future and flattens the answer through answer_text.
 */
#include "launcher_shell.hpp"

#include <chrono>
#include <utility>

#include "common/headless/minimal_context.hpp"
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
    // A failed send still gives a ready future holding a not-ok answer, so callers handle both
    // cases alike.
    std::promise<framework::InvokeAnswer> failed;
    failed.set_value({false, "call failed: " + pending.error()});
    return failed.get_future();
  }
  return std::move(*pending);
}

std::string LauncherShell::call(const framework::Label& caller, const std::string& command,
                                support::Json arguments) {
  auto pending = start_call(caller, command, std::move(arguments));
  // A call still pending after 60 seconds gives a fixed text instead of blocking the test for
  // good.
  if (pending.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "call failed: no answer";
  return answer_text(pending.get());
}

std::string answer_text(const framework::InvokeAnswer& answer) {
  // Strings are shown without JSON quotes, any other value as its JSON dump, so a null value reads
  // null; a not-ok answer gets the "error: " prefix.
  const std::string value = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  return answer.ok ? value : "error: " + value;
}

}  // namespace project_sessions_test
