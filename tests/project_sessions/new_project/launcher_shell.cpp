/*
 * Starts the headless shell with the requested worker count, a blocking-thread cap of 512 and
 * shell::dispatch_command as the invoke handler, on a minimal context holding the given web views.
 */
#include "launcher_shell.hpp"

#include <utility>

#include "common/headless/minimal_context.hpp"
#include "shell/dispatcher.hpp"

namespace project_sessions_test {

framework::Status LauncherShell::start(std::size_t workers, std::vector<framework::Label> webviews) {
  framework::Builder builder;
  builder.runtime_options({.workers = workers, .max_blocking_threads = 512});
  builder.invoke_handler(shell::dispatch_command);
  return shell_.start(std::move(builder), test_support::minimal_context(std::move(webviews)));
}

}  // namespace project_sessions_test
