/*
 * Builds sessions whose runtime is a /bin/sh script, and kills runtimes by pid when a test ends.
 */
#include "runtime_sessions.hpp"

#include <signal.h>

#include "support/process/spawn.hpp"

namespace project_sessions_test {

project_sessions::LocalSession session_running(const std::string& script, const std::filesystem::path& marker,
                                               const framework::Label& editor) {
  support::process::Command command;
  command.program = "/bin/sh";
  // With -c, the word after the script becomes $0, so the marker path is $1.
  command.args = {"-c", script, "sh", marker.string()};
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  auto child = support::process::spawn(command);
  auto workspace = project_sessions::WorkspaceFolder::create();
  // value() throws when the spawn or the folder failed, which fails the test.
  return project_sessions::LocalSession(std::move(child).value(), editor, "/projects/Sans.ufo",
                                        *support::url::Url::parse("http://127.0.0.1:8000/"),
                                        std::move(workspace).value());
}

void kill_if_running(int pid) {
  // kill with a pid of zero or below would signal a process group or every process, so only
  // positive pids are sent SIGKILL.
  if (pid > 0 && process_running(pid)) ::kill(pid, SIGKILL);
}

}  // namespace project_sessions_test
