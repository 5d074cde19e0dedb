#include "framework/restart.hpp"

#include <filesystem>
#include <system_error>

#include "support/process/spawn.hpp"

namespace framework {

Status start_again(const std::vector<std::string>& arguments) {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return support::fail(error.message());
  support::process::Command command;
  command.program = executable;
  command.args = arguments;
  TRY(support::process::spawn(command));
  return support::ok();
}

}  // namespace framework
