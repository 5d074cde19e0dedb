#pragma once

// The program's page commands, one row each in command_names.cpp, and how a
// call's name finds its row: the whole name, compared byte for byte.

#include <optional>
#include <string_view>

#include "shell/page_command.hpp"

namespace shell {

// None for every other name: no prefix or case-insensitive matching.
std::optional<PageCommand> find_command(std::string_view name);

}  // namespace shell
