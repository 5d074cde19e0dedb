#pragma once

// Starting the program again, for a restart request: the running executable
// with the same command-line arguments, as a process of its own.

#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework {

// `arguments` are the original arguments after the program name.
Status start_again(const std::vector<std::string>& arguments);

}  // namespace framework
