/*
 * Checks the two menu bars that project_menu builds, editor and launcher, against expected tables
 * written as text. describe turns each entry into one line, and launcher_menus derives the
 * launcher table from the editor table. BuiltBars, a MenuFixture started with a launcher window,
 * walks each built bar and compares its entries, item counts, ids and item map. Two further tests
 * check lookup by label in the launcher item map, and what a focused launcher window shows before
 * any report.
 */
#include "project_menu/menu_bar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu_fixture.hpp"

namespace project_menu_test {
namespace {

namespace menu = framework::menu;
using project_menu::MenuEntry;
using project_menu::MenuSet;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One menu entry as "text => accelerator [check]", "---" or "<Paste>".
std::string describe(const menu::Entry& entry) {
  if (std::holds_alternative<menu::Separator>(entry.value)) return "---";
  if (std::holds_alternative<menu::Paste>(entry.value)) return "<Paste>";
  // Anything that is not an item, such as a submenu, gets a placeholder, so it fails the
  // comparison instead of reaching std::get.
  if (!std::holds_alternative<menu::Item>(entry.value)) return "<submenu>";
  const auto& item = std::get<menu::Item>(entry.value);
  std::string text = item.text;
  // For example, "Undo" with the accelerator "CmdOrCtrl+Z" becomes "Undo => CmdOrCtrl+Z". Items
  // whose shortcut is part of their text, such as "Show Metrics    Shift+M", have no accelerator
  // and so no arrow.
  if (item.accelerator) text += " => " + *item.accelerator;
  // The test reads an optional, so "[check]" marks a check item even when it is unchecked.
  if (item.checked) text += " [check]";
  return text;
}

struct ExpectedMenu {
  std::string name;
  std::vector<std::string> entries;
};

// The editor bar, entry by entry.
const std::vector<ExpectedMenu> editor_menus = {
    {"File",
     {"New Window => CmdOrCtrl+N", "New UFO\u2026", "Duplicate Project\u2026", "Open Project\u2026 => CmdOrCtrl+O",
      "Open Cloud Project\u2026", "Open Recent\u2026", "Import Font\u2026", "Export Font\u2026 => CmdOrCtrl+Shift+E",
      "Close Project => CmdOrCtrl+W"}},
    {"Edit",
     {"Undo => CmdOrCtrl+Z", "Redo => CmdOrCtrl+Shift+Z", "Cut => CmdOrCtrl+X", "Copy => CmdOrCtrl+C",
      "Select All => CmdOrCtrl+A", "Duplicate => CmdOrCtrl+D", "Copy as Image => CmdOrCtrl+Shift+C", "Delete Selection",
      "---", "<Paste>"}},
    {"View",
     {"Zoom In => CmdOrCtrl+=", "Zoom Out => CmdOrCtrl+-", "Actual Size => CmdOrCtrl+0",
      "Show Metrics    Shift+M [check]", "Show Notes    Shift+C [check]", "Show Glyph Sketches    Shift+S [check]"}},
    {"Glyph",
     {"Add Glyphs\u2026 => Alt+Shift+G", "Add Component\u2026 => Alt+Shift+C", "Add Anchor at Origin\u2026",
      "Decompose Component => CmdOrCtrl+Shift+D"}},
    {"Path",
     {"Join Endpoints    C", "Close Path", "Merge Points    Shift+J", "Break Segment    Shift+B",
      "Reverse Path Direction    X", "Add Extrema", "Simplify Path => CmdOrCtrl+Alt+O",
      "Union Paths => CmdOrCtrl+Alt+U", "Subtract Paths => CmdOrCtrl+Alt+S", "Intersect Paths => CmdOrCtrl+Alt+I",
      "Exclude Paths => CmdOrCtrl+Alt+E", "Flip Horizontal    Shift+H", "Flip Vertical    Shift+V",
      "Rotate 90\u00B0 Clockwise    Shift+R", "Rotate 90\u00B0 Counterclockwise    Alt+Shift+R"}},
    {"Tools",
     {"Move    V [check]", "Pen    P [check]", "Brush    B [check]", "Sketch    S [check]", "Text    T [check]",
      "Hand    H [check]", "Rectangle    R [check]", "Ellipse    L [check]", "Knife    K [check]",
      "Measure    U [check]", "Note    N [check]"}},
    {"Window",
     {"Glyphs => Alt+G [check]", "Layers => Alt+L [check]", "Notes => Alt+N [check]", "Properties => Alt+P [check]",
      "Kerning => Alt+K [check]", "Font Settings => Alt+F [check]", "App Settings => Alt+S [check]"}},
    {"Application", {"Settings\u2026 => CmdOrCtrl+,", "Check for Updates\u2026", "Install and Restart\u2026"}},
    {"Help", {"Keyboard Shortcuts"}},
};

// The launcher bar: no text editing, no Ctrl+W for "Close Project", no
// separator or Paste.
std::vector<ExpectedMenu> launcher_menus() {
  // Entries are matched as whole described lines. "Copy => CmdOrCtrl+C" goes, but "Copy as Image
  // => CmdOrCtrl+Shift+C" stays.
  const std::vector<std::string> dropped = {"Undo => CmdOrCtrl+Z",
                                            "Redo => CmdOrCtrl+Shift+Z",
                                            "Cut => CmdOrCtrl+X",
                                            "Copy => CmdOrCtrl+C",
                                            "Select All => CmdOrCtrl+A",
                                            "---",
                                            "<Paste>"};
  auto menus = editor_menus;
  for (auto& expected : menus) {
    std::erase_if(expected.entries, [&](const std::string& entry) { return std::ranges::count(dropped, entry) > 0; });
    // Close Project keeps its place but loses its accelerator.
    std::ranges::replace(expected.entries, std::string("Close Project => CmdOrCtrl+W"), std::string("Close Project"));
  }
  return menus;
}

struct BarCase {
  const char* variant;
  std::vector<ExpectedMenu> menus;
  std::size_t items;
  std::size_t accelerators;
};

class BuiltBars : public MenuFixture {
 protected:
  void SetUp() override { start({"launcher"}); }

  const MenuSet& set_of(const std::string& variant) const {
    // Any variant other than "editor" gives the launcher set.
    return variant == "editor" ? menus().editor_bar : menus().launcher_bar;
  }
};

TEST_F(BuiltBars, EachBarHoldsExactlyTheItemsOfItsVariant) {
  // The editor bar has 64 items and 30 accelerators; the separator and Paste are not items. The
  // launcher drops five items with accelerators (Undo, Redo, Cut, Copy and Select All) and the
  // accelerator of Close Project: 64 - 5 = 59 items and 30 - 5 - 1 = 24 accelerators.
  const std::vector<BarCase> cases = {{"editor", editor_menus, 64, 30}, {"launcher", launcher_menus(), 59, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    const MenuSet& set = set_of(c.variant);
    ASSERT_NE(set.bar, nullptr);
    EXPECT_EQ(set.bar->id(), c.variant);
    ASSERT_EQ(set.bar->menus().size(), c.menus.size());

    std::size_t accelerators = 0;
    std::size_t items = 0;
    for (std::size_t index = 0; index < c.menus.size(); ++index) {
      const auto& submenu = set.bar->menus()[index];
      EXPECT_EQ(submenu.text, c.menus[index].name);
      EXPECT_TRUE(submenu.enabled) << submenu.text;
      std::vector<std::string> described;
      for (const auto& entry : submenu.entries) {
        described.push_back(describe(entry));
        const auto* item = std::get_if<menu::Item>(&entry.value);
        if (item == nullptr) continue;
        ++items;
        if (item->accelerator) ++accelerators;
        // Built disabled and unchecked; the id is the variant word and the label.
        EXPECT_FALSE(item->enabled) << item->id;
        EXPECT_NE(item->checked, std::optional<bool>(true)) << item->id;
        // The label is the text before four spaces. For example, "Join Endpoints    C" gives "Join
        // Endpoints" and the id "editor:Join Endpoints". Text without four spaces is kept whole.
        const std::string label = item->text.substr(0, item->text.find("    "));
        EXPECT_EQ(item->id, std::string(c.variant) + ":" + label);
        auto found = set.items.find(label);
        ASSERT_NE(found, set.items.end()) << label;
        EXPECT_EQ(found->second.id, item->id);
        // An entry is a check entry exactly when its item carries a checked value.
        EXPECT_EQ(found->second.kind == MenuEntry::Kind::check, item->checked.has_value()) << label;
      }
      EXPECT_THAT(described, ElementsAreArray(c.menus[index].entries)) << submenu.text;
    }
    EXPECT_EQ(items, c.items);
    // The map has one entry per item, so no two items of a bar share a label.
    EXPECT_EQ(set.items.size(), c.items);
    EXPECT_EQ(accelerators, c.accelerators);
  }
}

TEST_F(BuiltBars, TheLauncherItemsKeepLongerLabelsThatStartLikeTextEditing) {
  const auto& items = menus().launcher_bar.items;
  // The map is keyed by whole labels, so dropping "Copy" leaves "Copy as Image" and "Duplicate" in
  // place.
  EXPECT_FALSE(items.contains("Copy"));
  EXPECT_TRUE(items.contains("Copy as Image"));
  EXPECT_TRUE(items.contains("Duplicate"));
  EXPECT_TRUE(menus().editor_bar.items.contains("Copy"));
}

TEST_F(BuiltBars, BeforeAnyReportAWindowShowsTheLauncherBarWithNothingEnabledOrChecked) {
  focus("launcher");
  EXPECT_EQ(shown_bar("launcher"), "launcher");
  // The pointers are compared, so the app's menu must be the bar object itself.
  EXPECT_EQ(app().app_menu(), menus().launcher_bar.bar);  // the same object, not a copy
  EXPECT_THAT(enabled_items("launcher"), IsEmpty());
  EXPECT_THAT(checked_items("launcher"), IsEmpty());
}

}  // namespace
}  // namespace project_menu_test
