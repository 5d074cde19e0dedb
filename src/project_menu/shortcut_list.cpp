/*
 * Builds the Help menu's shortcut text from the menu table: sections are chosen and one is
 * renamed, each section's entries become lines through a span cursor that is consumed as it goes,
 * and the lines and sections are joined with fixed separators.
 */
#include "project_menu/shortcut_list.hpp"

#include <string_view>

#include "project_menu/shortcut_label.hpp"

namespace project_menu {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    if (index > 0) joined.append(separator);
    joined.append(parts[index]);
  }
  return joined;
}

}  // namespace

std::vector<MenuSection> shortcut_sections() {
  // menu_section returns a copy, so renaming it to "Panels" leaves the table's Window section
  // untouched.
  auto panels = menu_section("Window");
  panels.name = "Panels";
  return {menu_section("File"),  menu_section("Edit"), menu_section("View"), panels,
          menu_section("Glyph"), menu_section("Path"), menu_section("Tools")};
}

std::optional<std::string> next_shortcut_line(std::span<const ShortcutEntry>& rest) {
  while (!rest.empty() && rest.front().shortcut.empty()) rest = rest.subspan(1);
  if (rest.empty()) return std::nullopt;
  const ShortcutEntry& entry = rest.front();
  rest = rest.subspan(1);
  std::string_view shortcut = entry.shortcut;
  while (shortcut.starts_with('@')) shortcut.remove_prefix(1);
  return shortcut_label(shortcut) + " " + std::string(entry.label);
}

std::vector<std::string> shortcut_lines(std::span<const ShortcutEntry> entries) {
  std::vector<std::string> lines;
  while (auto line = next_shortcut_line(entries)) lines.push_back(std::move(*line));
  return lines;
}

std::string shortcut_list_text(std::span<const MenuSection> sections) {
  std::vector<std::string> texts;
  for (const auto& section : sections) {
    // A section without shortcuts still appears, as its name and a line feed.
    texts.push_back(std::string(section.name) + "\n" + join(shortcut_lines(section.entries), "   "));
  }
  return join(texts, "\n\n");
}

std::string shortcut_list_text() { return shortcut_list_text(shortcut_sections()); }

}  // namespace project_menu
