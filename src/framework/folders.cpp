/*
 * Finds per-user and program folders on Linux. The configuration and data folders come from an XDG
 * variable, or from a fallback under HOME, each joined with the identifier. The program folder is
 * the parent of the path the /proc/self/exe link points to.
 */
#include "framework/folders.hpp"

#include <cstdlib>
#include <system_error>

namespace framework {

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the
// fallback under the home folder applies.
Result<std::filesystem::path> xdg_base(const char* variable, const char* fallback_below_home, const char* what) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return std::filesystem::path(value);
  }
  const char* home = std::getenv("HOME");
  // A relative or missing HOME fails instead of giving a path relative to the working directory.
  // For example, XDG_CONFIG_HOME="cfg" with HOME="/home/u" gives "/home/u/.config".
  if (home == nullptr || home[0] != '/')
    return support::fail(std::string("could not find the user's ") + what + " folder");
  return std::filesystem::path(home) / fallback_below_home;
}

}  // namespace

Result<std::filesystem::path> user_config_dir(const std::string& identifier) {
  TRY_ASSIGN(auto base, xdg_base("XDG_CONFIG_HOME", ".config", "configuration"));
  return base / identifier;
}

Result<std::filesystem::path> user_data_dir(const std::string& identifier) {
  TRY_ASSIGN(auto base, xdg_base("XDG_DATA_HOME", ".local/share", "data"));
  return base / identifier;
}

Result<std::filesystem::path> executable_dir() {
  std::error_code error;
  // Fails where the /proc link cannot be read, and the error carries the system's message.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return support::fail(error.message());
  return executable.parent_path();
}

}  // namespace framework
