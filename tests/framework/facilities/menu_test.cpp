/*
 * Exercises menu bars on two levels: BarModel alone, built from nested submenus whose item ids
 * must be unique across the whole tree, and bars attached to windows of the headless platform
 * through the application. The model keeps each item's enabled and checked state and reports
 * whether a change altered it. The application pushes those states to each window showing the bar,
 * lets a window's own bar take precedence over the application bar, and passes the id of a chosen
 * enabled item to the menu listener on the UI thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "framework/app.hpp"
#include "framework/menu/bar_model.hpp"

namespace {

using framework::menu::BarModel;
using framework::menu::Entry;
using framework::menu::Item;
using framework::menu::ItemState;
using framework::menu::Paste;
using framework::menu::Separator;
using framework::menu::Submenu;
using test_support::HeadlessApp;
using test_support::minimal_context;

// The third and fourth Item fields are the enabled and checked states that state() reports: "new"
// has no checked value, "grid" starts unchecked, and "recent-1" starts disabled inside the nested
// "Recent" submenu.
std::vector<Submenu> file_and_edit() {
  return {
      Submenu{"File",
              {Entry{Item{"new", "New", true, std::nullopt, "CmdOrCtrl+N"}}, Entry{Separator{}},
               Entry{std::vector<Submenu>{Submenu{"Recent", {Entry{Item{"recent-1", "A.ufo", false, {}, {}}}}}}}}},
      Submenu{"Edit", {Entry{Paste{}}, Entry{Item{"grid", "Show Grid", true, false, "CmdOrCtrl+Shift+G"}}}},
  };
}

TEST(MenuModel, FindsItemsAtAnyDepthAndRefusesDuplicateIds) {
  // find and state reach "recent-1" even though it sits two submenus deep.
  auto bar = BarModel::build("bar", file_and_edit());
  ASSERT_TRUE(bar.has_value()) << bar.error();
  ASSERT_NE(bar->find("recent-1"), nullptr);
  EXPECT_EQ(bar->find("recent-1")->text, "A.ufo");
  EXPECT_EQ(bar->state("recent-1"), (ItemState{false, std::nullopt}));
  EXPECT_EQ(bar->state("grid"), (ItemState{true, false}));

  auto menus = file_and_edit();
  // A second "new" in a different submenu fails the whole build, and the error names the repeated
  // id.
  menus[1].entries.push_back(Entry{Item{"new", "Another New", true, {}, {}}});
  auto duplicate = BarModel::build("bar", std::move(menus));
  ASSERT_FALSE(duplicate.has_value());
  EXPECT_EQ(duplicate.error(), "duplicate menu item id `new`");
}

TEST(MenuModel, StateChangesReportWhetherAnythingChanged) {
  auto bar = BarModel::build("bar", file_and_edit());
  ASSERT_TRUE(bar.has_value());
  // Returns false because "new" is already enabled; checking an item with no checked state and any
  // unknown id are errors, not a false.
  EXPECT_EQ(bar->set_enabled("new", true), false);
  EXPECT_EQ(bar->set_enabled("new", false), true);
  EXPECT_EQ(bar->set_checked("grid", true), true);
  EXPECT_EQ(bar->set_checked("new", true).error(), "menu item is not a check item: new");
  EXPECT_EQ(bar->set_enabled("missing", true).error(), "menu item not found: missing");

  // A copy keeps the states and finds items in its own structure.
  BarModel copy(*bar);
  // The copy carries the checked "grid" set above, yet find returns the copy's own item, at a
  // different address from the original's.
  EXPECT_EQ(copy.state("grid"), (ItemState{true, true}));
  ASSERT_NE(copy.find("grid"), nullptr);
  EXPECT_NE(copy.find("grid"), bar->find("grid"));
}

class MenusOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::Builder builder;
    ASSERT_TRUE(harness_.start(std::move(builder), minimal_context({"one", "two"})));
    // Made through the application under the id "shared" and held as a shared pointer, so both
    // windows and the application menu can show the same model.
    auto bar = harness_.app().create_menu_bar("shared", file_and_edit());
    ASSERT_TRUE(bar.has_value()) << bar.error();
    bar_ = *bar;
  }

  HeadlessApp harness_;
  std::shared_ptr<BarModel> bar_;
};

TEST_F(MenusOnWindows, ItemStatesBelongToTheBarSoEveryWindowShowsThem) {
  const auto& app = harness_.app();
  ASSERT_TRUE(app.window("one")->set_menu(bar_));
  ASSERT_TRUE(app.window("two")->set_menu(bar_));

  // A state set through the application on the shared bar shows in both windows, because the state
  // belongs to the bar.
  ASSERT_TRUE(app.set_menu_item_enabled(*bar_, "new", false));
  ASSERT_TRUE(app.set_menu_item_checked(*bar_, "grid", true));
  for (const char* window : {"one", "two"}) {
    EXPECT_EQ(harness_.platform().menu_item_state(window, "new"), (ItemState{false, std::nullopt})) << window;
    EXPECT_EQ(harness_.platform().menu_item_state(window, "grid"), (ItemState{true, true})) << window;
  }
  // Setting a state it already has reports nothing to the toolkit.
  auto changes_before = harness_.platform().menu_changes().size();
  ASSERT_TRUE(app.set_menu_item_enabled(*bar_, "new", false));
  // The count of toolkit changes stays the same because the item was already disabled.
  EXPECT_EQ(harness_.platform().menu_changes().size(), changes_before);
}

TEST_F(MenusOnWindows, TheApplicationBarIsShownByWindowsWithoutOneOfTheirOwn) {
  const auto& app = harness_.app();
  auto own = app.create_menu_bar("own", {Submenu{"Only", {Entry{Item{"only", "Only", true, {}, {}}}}}});
  ASSERT_TRUE(own.has_value());
  // "two" gets its own bar before the application bar is set, and setting the application bar does
  // not replace it.
  ASSERT_TRUE(app.window("two")->set_menu(*own));
  ASSERT_TRUE(app.set_app_menu(bar_));

  auto shown_by = [&](const char* window) -> std::string {
    auto bar = harness_.platform().menu_bar(window);
    return bar && *bar ? (*bar)->id() : std::string("none");
  };
  EXPECT_EQ(shown_by("one"), "shared");
  EXPECT_EQ(shown_by("two"), "own");
  // A window without a bar of its own reports the application bar as its menu.
  EXPECT_EQ(app.window("one")->menu(), bar_);

  // A window created later shows the application bar too.
  framework::WindowConfig third;
  third.label = "three";
  // Created after set_app_menu, the new window still picks up the application bar.
  ASSERT_TRUE(app.create_window(third));
  EXPECT_EQ(shown_by("three"), "shared");
}

TEST_F(MenusOnWindows, AChoiceReachesTheListenerOnTheUiThreadOnlyForEnabledItems) {
  const auto& app = harness_.app();
  ASSERT_TRUE(app.set_app_menu(bar_));
  std::mutex mutex;
  std::vector<std::string> chosen;
  bool on_ui = false;
  // The listener writes under the mutex because it runs on the UI thread while the test reads from
  // its own thread.
  app.on_menu_event([&](const framework::App& listener_app, const std::string& id) {
    std::lock_guard lock(mutex);
    chosen.push_back(id);
    on_ui = listener_app.on_ui_thread();
  });
  ASSERT_TRUE(harness_.platform().focus("one"));

  ASSERT_TRUE(harness_.platform().choose_menu_item("grid"));
  // Choosing a disabled item yields no value and never reaches the listener, so only "grid" and
  // the re-enabled "recent-1" are recorded.
  EXPECT_FALSE(harness_.platform().choose_menu_item("recent-1").has_value());  // disabled
  ASSERT_TRUE(app.set_menu_item_enabled(*bar_, "recent-1", true));
  ASSERT_TRUE(harness_.platform().choose_menu_item("recent-1"));

  std::lock_guard lock(mutex);
  EXPECT_THAT(chosen, ::testing::ElementsAre("grid", "recent-1"));
  EXPECT_TRUE(on_ui);
}

}  // namespace
