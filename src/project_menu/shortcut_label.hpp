#pragma once

// How a shortcut of the menu table is shown to the user on Windows.

#include <string>
#include <string_view>

namespace project_menu {

// "Cmd+" becomes "Ctrl+", "⌥" (U+2325) "Alt+" and "⇧" (U+21E7) "Shift+";
// nothing else changes. A page shortcut's leading "@" is not removed: the
// caller strips it first.
std::string shortcut_label(std::string_view shortcut);

// Every occurrence of `from` in `text` replaced by `to`, left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace project_menu
