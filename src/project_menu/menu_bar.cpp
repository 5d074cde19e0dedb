/*
 * Builds one native menu bar per variant from the shared section table. Each table entry becomes a
 * disabled item whose id joins the variant word and the label, and the item is also recorded by
 * label in the `MenuSet`. The section and the label decide whether an item is a check item. The
 * shortcut text decides whether the item gets an accelerator or shows a page shortcut in its text.
 * The app makes the bar last, with the variant word as its id.
 */
#include "project_menu/menu_bar.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "project_menu/menu_sections.hpp"
#include "project_menu/shortcut_label.hpp"

namespace project_menu {

namespace {

namespace menu = framework::menu;

// Only the editor bar has the text-editing items. Compared whole: "Copy as
// Image" is in both bars.
constexpr std::array<std::string_view, 5> text_editing_labels = {"Undo", "Redo", "Cut", "Copy", "Select All"};

bool is_text_editing(std::string_view label) {
  // Only a whole-label match counts.
  return std::ranges::find(text_editing_labels, label) != text_editing_labels.end();
}

bool is_check_item(std::string_view section, std::string_view label) {
  // Every item in Window and Tools, and any label starting with "Show ", is a check item.
  return section == "Window" || section == "Tools" || label.starts_with("Show ");
}

bool is_page_shortcut(std::string_view shortcut) { return shortcut.starts_with('@'); }

// A page shortcut has no key binding of its own, so the text shows it.
std::string item_text(const ShortcutEntry& entry) {
  if (!is_page_shortcut(entry.shortcut)) return std::string(entry.label);
  // For example, "Move" with "@V" becomes "Move" followed by four spaces and
  // `shortcut_label("V")`.
  return std::string(entry.label) + "    " + shortcut_label(entry.shortcut.substr(1));
}

std::optional<std::string> accelerator(MenuVariant variant, const ShortcutEntry& entry) {
  // An empty shortcut or a page shortcut gets no accelerator.
  if (entry.shortcut.empty() || is_page_shortcut(entry.shortcut)) return std::nullopt;
  if (variant == MenuVariant::launcher && entry.label == "Close Project") return std::nullopt;
  // For example, "Cmd+Shift+E" becomes "CmdOrCtrl+Shift+E".
  return replace_all(entry.shortcut, "Cmd+", "CmdOrCtrl+");
}

}  // namespace

std::string_view variant_word(MenuVariant variant) { return variant == MenuVariant::launcher ? "launcher" : "editor"; }

std::string menu_item_id(MenuVariant variant, std::string_view label) {
  return std::string(variant_word(variant)) + ":" + std::string(label);
}

framework::Result<MenuSet> build_menu_bar(const framework::App& app, MenuVariant variant) {
  MenuSet set;
  std::vector<menu::Submenu> menus;
  menus.reserve(menu_sections.size());
  for (const auto& section : menu_sections) {
    menu::Submenu submenu{std::string(section.name), {}, true};
    for (const auto& entry : section.entries) {
      // A skipped item gets no entry in `set.items` either.
      if (variant == MenuVariant::launcher && is_text_editing(entry.label)) continue;
      const bool check = is_check_item(section.name, entry.label);
      std::string id = menu_item_id(variant, entry.label);
      menu::Item item{id, item_text(entry), false, std::nullopt, accelerator(variant, entry)};
      // Check items start explicitly unchecked; plain items leave `checked` empty.
      if (check) item.checked = false;
      submenu.entries.push_back(menu::Entry{std::move(item)});
      set.items.emplace(std::string(entry.label),
                        MenuEntry{check ? MenuEntry::Kind::check : MenuEntry::Kind::item, std::move(id)});
    }
    if (variant == MenuVariant::editor && section.name == "Edit") {
      submenu.entries.push_back(menu::Entry{menu::Separator{}});
      submenu.entries.push_back(menu::Entry{menu::Paste{}});
    }
    menus.push_back(std::move(submenu));
  }
  // If the app fails to create the bar, its failure is returned and the set built so far is
  // dropped.
  TRY_ASSIGN(set.bar, app.create_menu_bar(std::string(variant_word(variant)), std::move(menus)));
  return set;
}

}  // namespace project_menu
