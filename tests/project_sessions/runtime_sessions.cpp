#include "runtime_sessions.hpp"

#include <signal.h>

#include <fstream>
#include <thread>

#include "support/process/spawn.hpp"

namespace project_sessions_test {

project_sessions::LocalSession session_running(const std::string& script, const std::filesystem::path& marker,
                                               const framework::Label& editor) {
  support::process::Command command;
  command.program = "/bin/sh";
  command.args = {"-c", script, "sh", marker.string()};
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  auto child = support::process::spawn(command);
  auto workspace = project_sessions::WorkspaceFolder::create();
  return project_sessions::LocalSession(std::move(child).value(), editor, "/projects/Sans.ufo",
                                        *support::url::Url::parse("http://127.0.0.1:8000/"),
                                        std::move(workspace).value());
}

bool process_running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses and may itself hold ") ".
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
  const char state = line[name_end + 2];
  return state != 'Z' && state != 'X';
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

void kill_if_running(int pid) {
  if (pid > 0 && process_running(pid)) ::kill(pid, SIGKILL);
}

}  // namespace project_sessions_test
