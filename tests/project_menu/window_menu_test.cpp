/*
 * Tests the per-window menu state: which web view labels may report, how a report of enabled and
 * checked labels is stored and applied to the bar shown, and how each window's menu source, its
 * launcher page or a project web view, picks the launcher or editor bar as focus moves. It also
 * covers destroying a window, a failed focus query, a poisoned lock and an application without
 * menus. WindowMenus starts two launcher windows, and add_webview adds child web views that can
 * report without becoming a source.
 */
#include "project_menu/window_menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/headless/minimal_context.hpp"
#include "common/poisoned_lock.hpp"
#include "menu_fixture.hpp"

namespace project_menu_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

class WindowMenus : public MenuFixture {
 protected:
  void SetUp() override { start({"launcher", "launcher-2"}); }

  // Unlike open_project, this leaves the window's menu source unchanged, so the new view's reports
  // are stored only.
  void add_webview(const Label& window, const Label& webview) {
    framework::WebviewConfig config;
    config.label = webview;
    config.url = "about:blank";
    auto added = app().window(window)->add_child(std::move(config), {0, 0}, {10, 10});
    ASSERT_TRUE(added) << added.error();
  }
};

TEST_F(WindowMenus, OnlyLauncherEditorAndCloudWebviewsMayReport) {
  struct Case {
    Label caller;
    bool accepted;
  };
  // Accepted: "launcher" alone or followed by a dash and digits, and any "editor-" or "cloud-"
  // label, even with nothing after the dash; refused: a bare dash, a non-digit, a missing dash and
  // a bare "editor".
  const std::vector<Case> cases = {
      {"launcher", true},   {"launcher-12", true},  {"editor-", true},    {"cloud-", true},
      {"launcher-", false}, {"launcher-1a", false}, {"launcher1", false}, {"editor", false},
  };
  for (const auto& c : cases) {
    // "launcher" is already the window's page, so it is not added again.
    if (c.caller != "launcher") add_webview("launcher", c.caller);
    auto answer = report(c.caller, {"New Window"});
    if (c.accepted) {
      EXPECT_TRUE(answer) << c.caller << ": " << answer.error();
    } else {
      ASSERT_FALSE(answer) << c.caller;
      EXPECT_EQ(answer.error(), "Unknown menu source");
    }
    // A refused report leaves no stored entry under its label.
    EXPECT_EQ(menu_state().states.contains(c.caller), c.accepted) << c.caller;
  }
}

TEST_F(WindowMenus, AReportOfTheFocusedWindowsSourceSetsEveryItemOfItsBar) {
  focus("launcher");
  // Unknown labels and duplicates count only as membership; "Glyphs" is
  // checked without being enabled; "New Window" is a plain item, so being
  // listed as checked does nothing for it.
  ASSERT_TRUE(report("launcher", {"New Window", "Move", "Show Metrics", "No Such Item", "New Window"},
                     {"Move", "Glyphs", "New Window", "Glyphs"}));
  // Unknown labels and duplicates add nothing, so exactly the three known labels are enabled.
  EXPECT_THAT(enabled_items("launcher"), UnorderedElementsAre("New Window", "Move", "Show Metrics"));
  EXPECT_THAT(checked_items("launcher"), UnorderedElementsAre("Move", "Glyphs"));
  // ItemState holds the enabled flag and then the checked value.
  EXPECT_EQ(platform().menu_item_state("launcher", "launcher:Glyphs"), (framework::menu::ItemState{false, true}));
  EXPECT_EQ(platform().menu_item_state("launcher", "launcher:New Window"),
            (framework::menu::ItemState{true, std::nullopt}));

  // The report is stored as it was sent.
  EXPECT_EQ(menu_state().states.at("launcher").enabled,
            (Labels{"New Window", "Move", "Show Metrics", "No Such Item", "New Window"}));

  // Empty lists switch every item off again.
  ASSERT_TRUE(report("launcher", {}, {}));
  EXPECT_THAT(enabled_items("launcher"), IsEmpty());
  EXPECT_THAT(checked_items("launcher"), IsEmpty());
}

TEST_F(WindowMenus, ReportingTheSameListsAgainChangesNoItem) {
  focus("launcher");
  ASSERT_TRUE(report("launcher", {"New Window", "Move"}, {"Move"}));
  // menu_changes counts platform item updates: the same sets in another order cause none, and
  // dropping one label causes exactly one.
  const auto changes = platform().menu_changes().size();
  ASSERT_TRUE(report("launcher", {"Move", "New Window"}, {"Move"}));
  EXPECT_EQ(platform().menu_changes().size(), changes);
  ASSERT_TRUE(report("launcher", {"Move"}, {"Move"}));
  EXPECT_EQ(platform().menu_changes().size(), changes + 1);
}

// Both windows share the launcher bar; focus re-applies the stored report of whichever window
// gains it.
TEST_F(WindowMenus, FocusSwitchesTheSharedLauncherBarBetweenTheReportsOfTwoWindows) {
  focus("launcher");
  ASSERT_TRUE(report("launcher", {"New Window"}, {"Glyphs"}));
  // Another window's report is stored only.
  ASSERT_TRUE(report("launcher-2", {"Open Project\u2026"}, {"Layers"}));
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("New Window"));

  focus("launcher-2");
  EXPECT_EQ(shown_bar("launcher-2"), "launcher");
  EXPECT_THAT(enabled_items("launcher-2"), ElementsAre("Open Project\u2026"));
  EXPECT_THAT(checked_items("launcher-2"), ElementsAre("Layers"));

  focus("launcher");
  EXPECT_EQ(shown_bar("launcher"), "launcher");
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("New Window"));
  EXPECT_THAT(checked_items("launcher"), ElementsAre("Glyphs"));
}

TEST_F(WindowMenus, AProjectTakesOverItsFocusedWindowWithTheEditorBar) {
  focus("launcher");
  ASSERT_TRUE(report("launcher", {"New Window"}));
  // The focused window switches to the editor bar at once, with every item off until the project
  // reports.
  open_project("launcher", "editor-1");
  EXPECT_EQ(shown_bar("launcher"), "editor");
  // Nothing reported yet by the project: everything off.
  EXPECT_THAT(enabled_items("launcher"), IsEmpty());

  ASSERT_TRUE(report("editor-1", {"Undo", "Zoom In"}, {"Show Metrics"}));
  EXPECT_THAT(enabled_items("launcher"), UnorderedElementsAre("Undo", "Zoom In"));
  EXPECT_THAT(checked_items("launcher"), ElementsAre("Show Metrics"));
}

TEST_F(WindowMenus, TheHiddenLauncherPagesReportWaitsUntilTheProjectCloses) {
  focus("launcher");
  open_project("launcher", "editor-1");
  ASSERT_TRUE(report("editor-1", {"Zoom In"}));
  // The launcher page's report is stored but not applied while the project drives the window.
  ASSERT_TRUE(report("launcher", {"Open Project\u2026"}));
  EXPECT_EQ(shown_bar("launcher"), "editor");
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("Zoom In"));

  // Closing the project gives the window back to its launcher page.
  project_menu::set_menu_source(app(), "launcher", "launcher");
  EXPECT_EQ(shown_bar("launcher"), "launcher");
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("Open Project\u2026"));
}

TEST_F(WindowMenus, EachWindowKeepsItsOwnBarAsFocusMovesBetweenThem) {
  focus("launcher-2");
  ASSERT_TRUE(report("launcher-2", {"New Window"}));
  // The window with the project is not focused: its source is recorded only.
  open_project("launcher", "editor-1");
  EXPECT_EQ(menu_state().sources.at("launcher"), "editor-1");
  EXPECT_EQ(shown_bar("launcher"), "launcher");
  ASSERT_TRUE(report("editor-1", {"Zoom In"}));
  EXPECT_THAT(enabled_items("launcher-2"), ElementsAre("New Window"));

  focus("launcher");
  EXPECT_EQ(shown_bar("launcher"), "editor");
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("Zoom In"));
  EXPECT_EQ(shown_bar("launcher-2"), "launcher");

  focus("launcher-2");
  EXPECT_EQ(shown_bar("launcher-2"), "launcher");
  EXPECT_THAT(enabled_items("launcher-2"), ElementsAre("New Window"));
  EXPECT_EQ(shown_bar("launcher"), "editor");
  // The editor bar keeps the project's states while another window has focus.
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("Zoom In"));
}

TEST_F(WindowMenus, ADestroyedWindowTakesItsProjectsAndItsPagesReportsWithIt) {
  open_project("launcher-2", "editor-1");
  ASSERT_TRUE(report("launcher-2", {"New Window"}));
  ASSERT_TRUE(report("editor-1", {"Zoom In"}));
  ASSERT_TRUE(report("launcher", {"Open Project\u2026"}));

  // Forgetting an unknown window changes nothing: launcher-2, editor-1 and launcher stay stored,
  // with launcher-2's single source.
  project_menu::forget_window_menu(app(), "never-existed");
  EXPECT_EQ(menu_state().states.size(), 3u);
  EXPECT_EQ(menu_state().sources.size(), 1u);

  // Destroying the window, through the run-event handler, drops its source and the reports of both
  // its pages; the other window's report stays.
  ASSERT_TRUE(platform().destroy("launcher-2"));
  auto state = menu_state();
  EXPECT_THAT(state.sources, IsEmpty());
  EXPECT_THAT(state.states, ElementsAre(Pair("launcher", project_menu::ReportedItems{{"Open Project\u2026"}, {}})));
}

TEST_F(WindowMenus, AFailedFocusQueryOnlyPostponesTheReport) {
  focus("launcher");
  // The report is stored but cannot be applied while launcher's focus is unknown; the next focus
  // gain applies it.
  platform().fail("is_focused", Label("launcher"), "focus unknown");
  ASSERT_TRUE(report("launcher", {"New Window"}));
  EXPECT_THAT(enabled_items("launcher"), IsEmpty());

  focus("launcher-2");
  focus("launcher");
  EXPECT_THAT(enabled_items("launcher"), ElementsAre("New Window"));
}

TEST_F(WindowMenus, ASourceWhoseWindowIsGoneIsStillRecorded) {
  // No window named launcher-9 exists, yet the source is kept.
  project_menu::set_menu_source(app(), "launcher-9", "editor-9");
  EXPECT_EQ(menu_state().sources.at("launcher-9"), "editor-9");
}

TEST_F(WindowMenus, APoisonedMenuLockIsReportedToThePage) {
  // Poisoning the lock makes update_menu fail, and its error text reaches the reporting page.
  test_support::poison(menus().menu_state);
  auto answer = report("launcher", {"New Window"});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "poisoned lock: another task failed inside");
}

TEST(MenusNotInstalled, ApplyingAWindowMenuDoesNothing) {
  test_support::HeadlessApp harness;
  // No setup hook, so no Menus state: applying a menu leaves the window without a bar, and
  // menu_bar answers a null bar rather than failing.
  ASSERT_TRUE(harness.start(framework::Builder{}, test_support::minimal_context({"launcher"})));
  project_menu::apply_window_menu(harness.app(), "launcher");
  auto bar = harness.platform().menu_bar("launcher");
  ASSERT_TRUE(bar);
  EXPECT_EQ(*bar, nullptr);
}

}  // namespace
}  // namespace project_menu_test
