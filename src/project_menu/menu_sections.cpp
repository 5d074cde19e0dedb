/*
 * Defines the menu table: nine named sections, each a constexpr array of label and shortcut pairs,
 * gathered into `menu_sections` in menu order. A shortcut starting with "Cmd+", "Alt+" and the
 * like becomes an accelerator in the bar. One starting with "@" is a page shortcut, shown only in
 * the item's text, and an empty one gives no shortcut. A compile-time check rejects any label
 * containing ':', any label used twice and any total that differs from `menu_entry_count`.
 * `menu_section` looks a section up by name.
 */
#include "project_menu/menu_sections.hpp"

#include <algorithm>

#include "window_vocabulary/project_actions.hpp"

namespace project_menu {

namespace {

// "…" is U+2026 and "°" U+00B0; pages compare labels byte for byte. The
// project actions are spelt once, where the start object and the commands
// that take an action find them too.
constexpr ShortcutEntry file_entries[] = {
    {"New Window", "Cmd+N"},
    {window_vocabulary::new_ufo_action, ""},
    {"Duplicate Project\u2026", ""},
    {window_vocabulary::open_project_action, "Cmd+O"},
    {window_vocabulary::open_cloud_project_action, ""},
    {window_vocabulary::open_recent_action, ""},
    {window_vocabulary::import_font_action, ""},
    {"Export Font\u2026", "Cmd+Shift+E"},
    {"Close Project", "Cmd+W"},
};

// The first five labels are the text-editing items that the launcher bar leaves out.
constexpr ShortcutEntry edit_entries[] = {
    {"Undo", "Cmd+Z"},
    {"Redo", "Cmd+Shift+Z"},
    {"Cut", "Cmd+X"},
    {"Copy", "Cmd+C"},
    {"Select All", "Cmd+A"},
    {"Duplicate", "Cmd+D"},
    {"Copy as Image", "Cmd+Shift+C"},
    {"Delete Selection", ""},
};

// The "Show " items become check items, and their "@" shortcuts appear only in the item text.
constexpr ShortcutEntry view_entries[] = {
    {"Zoom In", "Cmd+="},         {"Zoom Out", "Cmd+-"},      {"Actual Size", "Cmd+0"},
    {"Show Metrics", "@\u21E7M"}, {"Show Notes", "@\u21E7C"}, {"Show Glyph Sketches", "@\u21E7S"},
};

constexpr ShortcutEntry glyph_entries[] = {
    {"Add Glyphs\u2026", "Alt+Shift+G"},
    {"Add Component\u2026", "Alt+Shift+C"},
    {"Add Anchor at Origin\u2026", ""},
    {"Decompose Component", "Cmd+Shift+D"},
};

// Items with an empty shortcut have neither an accelerator nor a shortcut in their text.
constexpr ShortcutEntry path_entries[] = {
    {"Join Endpoints", "@C"},
    {"Close Path", ""},
    {"Merge Points", "@\u21E7J"},
    {"Break Segment", "@\u21E7B"},
    {"Reverse Path Direction", "@X"},
    {"Add Extrema", ""},
    {"Simplify Path", "Cmd+Alt+O"},
    {"Union Paths", "Cmd+Alt+U"},
    {"Subtract Paths", "Cmd+Alt+S"},
    {"Intersect Paths", "Cmd+Alt+I"},
    {"Exclude Paths", "Cmd+Alt+E"},
    {"Flip Horizontal", "@\u21E7H"},
    {"Flip Vertical", "@\u21E7V"},
    {"Rotate 90\u00B0 Clockwise", "@\u21E7R"},
    {"Rotate 90\u00B0 Counterclockwise", "@\u2325\u21E7R"},
};

// Every Tools entry is a page shortcut and, by its section, a check item.
constexpr ShortcutEntry tools_entries[] = {
    {"Move", "@V"},      {"Pen", "@P"},     {"Brush", "@B"}, {"Sketch", "@S"},  {"Text", "@T"}, {"Hand", "@H"},
    {"Rectangle", "@R"}, {"Ellipse", "@L"}, {"Knife", "@K"}, {"Measure", "@U"}, {"Note", "@N"},
};

// All Window entries are check items with Alt accelerators.
constexpr ShortcutEntry window_entries[] = {
    {"Glyphs", "Alt+G"},  {"Layers", "Alt+L"},        {"Notes", "Alt+N"},        {"Properties", "Alt+P"},
    {"Kerning", "Alt+K"}, {"Font Settings", "Alt+F"}, {"App Settings", "Alt+S"},
};

constexpr ShortcutEntry application_entries[] = {
    {"Settings\u2026", "Cmd+,"},
    {"Check for Updates\u2026", ""},
    {"Install and Restart\u2026", ""},
};

// This label must match `shortcut_list_label` for a choice of it to open the shortcut list instead
// of reaching a page.
constexpr ShortcutEntry help_entries[] = {
    {"Keyboard Shortcuts", ""},
};

// The array order is the order of menus in the bar; the builder matches "Edit", "Tools" and
// "Window" by name.
constexpr std::array<MenuSection, menu_section_count> sections = {{
    {"File", file_entries},
    {"Edit", edit_entries},
    {"View", view_entries},
    {"Glyph", glyph_entries},
    {"Path", path_entries},
    {"Tools", tools_entries},
    {"Window", window_entries},
    {"Application", application_entries},
    {"Help", help_entries},
}};

// Item ids are "<variant>:<label>" and are split at the first ':', and a
// label alone names an item within a bar; both rest on these checks.
constexpr bool labels_are_distinct_and_colon_free() {
  // Each entry is compared with every entry, including itself; this runs only at compile time.
  std::size_t count = 0;
  for (const auto& section : sections) {
    for (const auto& entry : section.entries) {
      ++count;
      if (entry.label.find(':') != std::string_view::npos) return false;
      for (const auto& other_section : sections) {
        for (const auto& other : other_section.entries) {
          // Comparing addresses skips the entry itself, so only a second entry with the same label
          // fails the check.
          if (&other != &entry && other.label == entry.label) return false;
        }
      }
    }
  }
  // The walk also fails when an entry was added or removed without updating `menu_entry_count`.
  return count == menu_entry_count;
}
static_assert(labels_are_distinct_and_colon_free());

}  // namespace

constinit const std::array<MenuSection, menu_section_count> menu_sections = sections;

MenuSection menu_section(std::string_view name) {
  auto found = std::ranges::find(menu_sections, name, &MenuSection::name);
  // An unknown name gives a section with that name and no entries, rather than a failure.
  return found == menu_sections.end() ? MenuSection{name, {}} : *found;
}

}  // namespace project_menu
