/*
 * Builds the command line that starts save_helper, and gives the saving tests small file helpers:
 * listing a folder's entry names, reading or writing a file whole, turning a kind's name into a
 * test name, and recognizing a temporary file's name.
 */
#include "save_helper_run.hpp"

#include <fstream>
#include <iterator>
#include <regex>

namespace saving_test {

support::process::Command save_helper_command(SaveKind kind, const std::filesystem::path& home,
                                              std::vector<std::string> arguments) {
  support::process::Command command;
  command.program = VANTO_SAVE_HELPER;
  // The kind's name and the home come first, as the helper's usage wants them; the caller's words,
  // such as "repeat" or "once" with its options, follow.
  command.args = {std::string(kind_name(kind)), home.string()};
  command.args.insert(command.args.end(), arguments.begin(), arguments.end());
  // With no input the helper never waits on one; its standard output is piped so the test can read
  // the "saving" line or the single JSON line.
  command.stdin_mode = support::process::Stdio::null;
  command.stdout_mode = support::process::Stdio::piped;
  return command;
}

std::set<std::string> entry_names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string kind_test_name(SaveKind kind) {
  std::string name(kind_name(kind));
  // "window-state" becomes "window_state", since a parameterized test name may hold only letters,
  // digits and underscores.
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
}

bool is_temporary_name(const std::string& name) {
  // regex_match needs the whole name to match: ".tmpAb3xY9" does, but ".tmpAb3x" or
  // "Book.tmpAb3xY9" does not.
  static const std::regex temporary(R"(\.tmp[A-Za-z0-9]{6})");
  return std::regex_match(name, temporary);
}

}  // namespace saving_test
