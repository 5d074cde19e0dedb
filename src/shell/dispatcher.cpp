/*
 * Looks up the invocation's name in the command table and hands the call to that row's runner.
 */
#include "shell/dispatcher.hpp"

#include "shell/command_names.hpp"

namespace shell {

bool dispatch_command(const framework::App& app, framework::Invocation& invocation) {
  const auto command = find_command(invocation.name);
  if (!command) return false;
  command->runs.start(command->callers, app, invocation);
  return true;
}

}  // namespace shell
