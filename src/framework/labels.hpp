#pragma once

#include <string>

namespace framework {

// Every window and web view has a label, unique within the process. A
// window's own web view bears the window's label.
using Label = std::string;

}  // namespace framework
