/*
 * Spawns the given program, or else the running executable read from /proc/self/exe, with the
 * given arguments.
 */
#include "framework/restart.hpp"

#include <system_error>

#include "support/process/spawn.hpp"

namespace framework {

Status start_again(const std::vector<std::string>& arguments, const std::optional<std::filesystem::path>& program) {
  support::process::Command command;
  if (program) {
    command.program = *program;
  } else {
    std::error_code error;
    // A failed read returns its system error message.
    command.program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return support::fail(error.message());
  }
  command.args = arguments;
  TRY(support::process::spawn(command));
  return support::ok();
}

}  // namespace framework
