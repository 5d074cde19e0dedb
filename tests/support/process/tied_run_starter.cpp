// The program the tied-start tests end in different ways: it runs the
// process test helper in "note-pid" mode through run_to_completion on a
// thread of its own, tied to that thread or not, and once the helper has
// noted its pid
//   exit  ends with std::exit(0), the run still going, as the shell's
//         orderly exit does;
//   stay  waits for the run, for the test to kill this program.
//
//   tied_run_starter HELPER PID_FILE tied|untied exit|stay
// Exit code 2 for wrong arguments, 3 when the helper noted nothing in time.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/process/run.hpp"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string tie = argv[3];
  const std::string ending = argv[4];
  if ((tie != "tied" && tie != "untied") || (ending != "exit" && ending != "stay")) return 2;
  const std::filesystem::path pid_file = argv[2];

  support::process::Command command;
  command.program = argv[1];
  command.args = {"note-pid", pid_file.string()};
  command.die_with_starting_thread = tie == "tied";
  std::thread run([command] { (void)support::process::run_to_completion(command); });

  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code absent;
  while (!std::filesystem::exists(pid_file, absent)) {
    if (std::chrono::steady_clock::now() > give_up) std::exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ending == "exit") std::exit(0);
  run.join();
  return 0;
}
