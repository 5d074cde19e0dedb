#pragma once

// File dialog filters: an extension as a pattern GTK matches without regard
// to letter case, as file names on the platform the product comes from are.

#include <string>

namespace platform::gtk {

// "ufo" -> "*.[uU][fF][oO]"; "*" -> "*" (every file). Characters that are not
// letters stand for themselves.
std::string extension_pattern(const std::string& extension);

}  // namespace platform::gtk
