#pragma once

// Starting the program again, for a restart request: the running executable
// with the same command-line arguments, as a process of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework {

// `arguments` are the original arguments after the program name. `program`
// is none for the running executable; tests name a stand-in, since they can
// neither watch the running executable start again nor make it fail to.
Status start_again(const std::vector<std::string>& arguments,
                   const std::optional<std::filesystem::path>& program = std::nullopt);

}  // namespace framework
