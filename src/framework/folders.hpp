#pragma once

// The per-user folders derived from the application's identifier, and the
// program's own folder. On Linux: $XDG_CONFIG_HOME (~/.config) and
// $XDG_DATA_HOME (~/.local/share), each joined with the identifier.

#include <filesystem>
#include <string>

#include "framework/result.hpp"

namespace framework {

Result<std::filesystem::path> user_config_dir(const std::string& identifier);
Result<std::filesystem::path> user_data_dir(const std::string& identifier);
// The folder of the running executable, so a build tree and an installed tree both work.
Result<std::filesystem::path> executable_dir();

}  // namespace framework
