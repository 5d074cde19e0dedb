/*
 * Tests the text helpers behind the shortcut list and menu events. shortcut_label rewrites
 * modifier spellings, next_shortcut_line and shortcut_lines turn entries into "shortcut label"
 * lines, shortcut_list_text joins named sections, and menu_event_script wraps a label as a JSON
 * detail in the dispatched script.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_shortcut_list.hpp"
#include "project_menu/menu_events.hpp"
#include "project_menu/menu_sections.hpp"
#include "project_menu/shortcut_label.hpp"
#include "project_menu/shortcut_list.hpp"

namespace {

using project_menu::MenuSection;
using project_menu::ShortcutEntry;
using ::testing::ElementsAre;

TEST(ShortcutLabel, SpellsModifiersTheWindowsWay) {
  struct Case {
    std::string shortcut;
    std::string shown;
  };
  // Each "Cmd" becomes "Ctrl", and each modifier symbol becomes its word followed by a plus, as
  // the expected values show; everything else is copied as is.
  const std::vector<Case> cases = {
      {"Cmd+Shift+E", "Ctrl+Shift+E"},
      {"Cmd+Alt+O", "Ctrl+Alt+O"},
      {"\u2325\u21E7R", "Alt+Shift+R"},
      {"\u21E7M", "Shift+M"},
      {"C", "C"},
      {"Alt+G", "Alt+G"},
      {"", ""},
      // Every occurrence, and nothing else: "Cmd" without "+" and a leading "@" stay.
      {"Cmd+Cmd+\u21E7\u21E7K", "Ctrl+Ctrl+Shift+Shift+K"},
      {"@Cmd+K", "@Ctrl+K"},
  };
  for (const auto& c : cases) EXPECT_EQ(project_menu::shortcut_label(c.shortcut), c.shown) << c.shortcut;
}

TEST(ShortcutList, IsTheWholeTextOfSevenSections) {
  // Compares the whole default text, so any change to a section or entry shows up here.
  EXPECT_EQ(project_menu::shortcut_list_text(), project_menu_test::expected_shortcut_list);
}

TEST(ShortcutList, SkipsEntriesWithoutAShortcutAndStripsEveryLeadingAt) {
  // Trace: the first call skips "None", reads "Doubled", drops both leading "@" and rewrites the
  // symbol, leaving three entries after it.
  const std::vector<ShortcutEntry> entries = {
      {"None", ""}, {"Doubled", "@@\u2325K"}, {"Also none", ""}, {"Plain", "Cmd+1"}, {"Trailing none", ""}};
  std::span<const ShortcutEntry> rest = entries;
  EXPECT_EQ(project_menu::next_shortcut_line(rest), "Alt+K Doubled");
  EXPECT_EQ(rest.size(), 3u);  // just past the entry it read
  EXPECT_EQ(project_menu::next_shortcut_line(rest), "Ctrl+1 Plain");
  // Only entries without a shortcut remain, so the call consumes them all and answers nullopt.
  EXPECT_EQ(project_menu::next_shortcut_line(rest), std::nullopt);
  EXPECT_TRUE(rest.empty());

  EXPECT_THAT(project_menu::shortcut_lines(entries), ElementsAre("Alt+K Doubled", "Ctrl+1 Plain"));
}

TEST(ShortcutList, ASectionWithoutShortcutsIsItsNameAndALineFeed) {
  const std::vector<ShortcutEntry> help = {{"Keyboard Shortcuts", ""}};
  const std::vector<ShortcutEntry> one = {{"Only", "@X"}};
  const std::vector<MenuSection> sections = {{"Help", help}, {"One", one}};
  // "Help" has no lines and gives "Help\n"; two more line feeds separate it from "One\nX Only",
  // whose "@" is stripped.
  EXPECT_EQ(project_menu::shortcut_list_text(sections), "Help\n\n\nOne\nX Only");
}

TEST(MenuEventScript, CarriesTheLabelAsAJsonString) {
  struct Case {
    std::string label;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"New Window", "\"New Window\""},
      {"Open Project\u2026", "\"Open Project\u2026\""},  // non-ASCII stays unescaped
      {"Say \"hi\" \\ now", "\"Say \\\"hi\\\" \\\\ now\""},
      {"line\nbreak\x01", "\"line\\nbreak\\u0001\""},
      {"a:b", "\"a:b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(project_menu::menu_event_script(c.label),
              "window.dispatchEvent(new CustomEvent('desktop-menu',{detail:" + c.detail + "}))")
        << c.label;
  }
}

}  // namespace
