#pragma once

// The keyboard-shortcut list the Help menu shows: the File, Edit, View,
// Window (as "Panels"), Glyph, Path and Tools sections of the menu table,
// one line "<shortcut> <label>" per entry that has a shortcut.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "project_menu/menu_sections.hpp"

namespace project_menu {

// The sections the list shows, in its order, under the names it shows.
std::vector<MenuSection> shortcut_sections();

// Skips entries without a shortcut and makes the line of the next one,
// leaving `rest` just past it; none at the end of the list.
std::optional<std::string> next_shortcut_line(std::span<const ShortcutEntry>& rest);

// The lines of one section's entries, in entry order.
std::vector<std::string> shortcut_lines(std::span<const ShortcutEntry> entries);

// Each section as its name, a line feed and its lines three spaces apart;
// sections one empty line apart; no line feed at either end.
std::string shortcut_list_text(std::span<const MenuSection> sections);
// The text of shortcut_sections().
std::string shortcut_list_text();

}  // namespace project_menu
