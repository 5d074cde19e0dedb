/*
 * Starts the runtime program as a child with all three standard streams piped, reads the first
 * line of its output, parses it as an announced address, creates a workspace folder, and wraps all
 * of these in a LocalSession. The two overloads differ only in whether the control's environment
 * pair is added to the child's environment. Any failure along the way throws std::runtime_error,
 * which fails the calling test.
 */
#include "common/editor_sessions/stand_in_session.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/local_runtime/runtime_folders.hpp"
#include "project_sessions/runtime/announcement_line.hpp"
#include "support/process/spawn.hpp"

namespace editor_protocol_test {

namespace {

// BLOCKING: the first line of the run's output, without its line feed.
std::string first_line(support::process::ReadPipe& output) {
  // Reads in 256-byte chunks until a line feed arrives; bytes after the line feed in the same
  // chunk are not returned.
  std::string line;
  std::array<char, 256> chunk{};
  while (line.find('\n') == std::string::npos) {
    auto got = output.read(chunk);
    if (!got || *got == 0) throw std::runtime_error("the stand-in ended before announcing: " + line);
    line.append(chunk.data(), *got);
  }
  return line.substr(0, line.find('\n'));
}

project_sessions::LocalSession start(const std::filesystem::path& project, const framework::Label& editor,
                                     std::optional<std::pair<std::string, std::string>> control) {
  support::process::Command command;
  command.program = test_support::local_runtime::stand_in_program();
  command.args = {"--project", project.string(), "--port", "0", "--parent-stdin"};
  // The control contributes one name and value pair to the child's environment.
  if (control) command.extra_env.push_back(*control);
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  auto child = support::process::spawn(command);
  if (!child) throw std::runtime_error("the stand-in did not start: " + child.error());
  // Output is taken before the child is moved into the session, because the session receives only
  // the child.
  auto output = child->take_stdout();
  const std::string line = first_line(*output);
  auto address = project_sessions::parse_announcement_line(line);
  if (!address) throw std::runtime_error("not an announced address: " + line + ": " + address.error());
  auto workspace = project_sessions::WorkspaceFolder::create();
  if (!workspace) throw std::runtime_error("no workspace folder: " + workspace.error());
  // Built last, only after the address and the workspace have both succeeded.
  return project_sessions::LocalSession(std::move(*child), editor, project, std::move(*address), std::move(*workspace));
}

}  // namespace

project_sessions::LocalSession stand_in_session(const test_support::local_runtime::RuntimeControl& control,
                                                const std::filesystem::path& project, const framework::Label& editor) {
  return start(project, editor, control.environment());
}

project_sessions::LocalSession stand_in_session(const std::filesystem::path& project, const framework::Label& editor) {
  return start(project, editor, std::nullopt);
}

}  // namespace editor_protocol_test
