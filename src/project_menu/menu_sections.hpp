#pragma once

// The one table both menu bars and the keyboard-shortcut list are built from.
//
// A shortcut text is one of:
//   ""            no shortcut;
//   "Cmd+Shift+E" an accelerator: modifiers "Cmd" (Ctrl on Windows), "Alt" and
//                 "Shift", each followed by "+", then a capital letter, a digit,
//                 "=", "-" or ",";
//   "@⌥⇧R"       a page shortcut: shown in the item's text only, never
//                 registered, so the key press reaches the page unchanged.

#include <array>
#include <span>
#include <string_view>

namespace project_menu {

struct ShortcutEntry {
  std::string_view label;  // unique across the table, never holds ':'
  std::string_view shortcut;
};

struct MenuSection {
  std::string_view name;
  std::span<const ShortcutEntry> entries;
};

inline constexpr std::size_t menu_section_count = 9;
inline constexpr std::size_t menu_entry_count = 64;

// File, Edit, View, Glyph, Path, Tools, Window, Application, Help.
extern const std::array<MenuSection, menu_section_count> menu_sections;

// The section of that name; an empty section when there is none.
MenuSection menu_section(std::string_view name);

}  // namespace project_menu
