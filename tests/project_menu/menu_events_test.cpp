/*
 * Tests how a menu choice, given as an item id of bar name, colon and label, reaches a page: the
 * menu source of the focused window decides which web view may receive it, and the bar name
 * decides whether that kind of page takes it. A taken choice becomes a 'desktop-menu' CustomEvent
 * script, with the label as a JSON detail, evaluated in that page. Choices arrive either through
 * the headless platform's choose_menu_item, after the page has reported the item enabled, or
 * through handle, which calls handle_menu_event on the UI thread directly. Delivery is observed
 * through each web view's evaluated scripts, and the Keyboard Shortcuts item through message
 * dialogs that appear later.
 */
#include "project_menu/menu_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "expected_shortcut_list.hpp"
#include "menu_fixture.hpp"
#include "project_menu/window_menu.hpp"

namespace project_menu_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected script for the "New Window" label: the label is written as a JSON string inside the
// event detail.
const std::string new_window_script = "window.dispatchEvent(new CustomEvent('desktop-menu',{detail:\"New Window\"}))";
const std::string zoom_in_script = "window.dispatchEvent(new CustomEvent('desktop-menu',{detail:\"Zoom In\"}))";

class MenuChoices : public MenuFixture {
 protected:
  // Two launcher windows, so every test can check that a choice reaches one page and leaves the
  // other untouched.
  void SetUp() override { start({"launcher", "launcher-2"}); }

  // As if the toolkit reported a choice of this id, whatever bar is shown.
  void handle(const std::string& item_id) {
    const framework::App& application = app();
    // ASSERT_TRUE inside a helper only returns from the helper, so a failed UI-thread run is
    // recorded but the calling test carries on.
    ASSERT_TRUE(application.run_on_ui([&] { project_menu::handle_menu_event(application, item_id); }));
  }

  // The dialog runs on the blocking pool, so it appears a little later.
  std::vector<framework::dialogs::MessageDialogOptions> wait_for_dialogs(std::size_t count) {
    // Polls every 5 ms for up to 20 s and returns whatever was shown by then, possibly fewer than
    // `count`, so callers check the size themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform().message_dialogs_shown().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return platform().message_dialogs_shown();
  }

  void expect_no_scripts() {
    // The web view name is streamed so a failure says which page got a script.
    for (const char* webview : {"launcher", "launcher-2"}) EXPECT_THAT(scripts(webview), IsEmpty()) << webview;
  }
};

TEST_F(MenuChoices, AChoiceReachesTheLauncherPageOfTheFocusedWindow) {
  focus("launcher");
  // The page first reports the item enabled, so the platform's choice arrives the way a click on a
  // live item would.
  ASSERT_TRUE(report("launcher", {"New Window"}));
  ASSERT_TRUE(platform().choose_menu_item("launcher:New Window"));
  EXPECT_THAT(scripts("launcher"), ElementsAre(new_window_script));
  EXPECT_THAT(scripts("launcher-2"), IsEmpty());
}

TEST_F(MenuChoices, AChoiceInTheEditorBarReachesTheProjectNotTheHiddenLauncherPage) {
  focus("launcher");
  // open_project makes editor-1 the source of the focused window, so the editor bar is shown and
  // the launcher page is hidden behind it.
  open_project("launcher", "editor-1");
  ASSERT_TRUE(report("editor-1", {"Zoom In"}));
  ASSERT_TRUE(platform().choose_menu_item("editor:Zoom In"));
  EXPECT_THAT(scripts("editor-1"), ElementsAre(zoom_in_script));
  EXPECT_THAT(scripts("launcher"), IsEmpty());
}

TEST_F(MenuChoices, AChoiceReachesOnlyThePageKindItsBarIsFor) {
  struct Case {
    Label source;  // what drives the focused window
    std::string item_id;
    bool delivered;
  };
  // A "launcher" choice reaches only a launcher source, while "editor" and even "other" choices
  // reach a project source such as editor-1 or cloud-abc; "editor" or "cloud" choices while the
  // launcher page drives are dropped.
  const std::vector<Case> cases = {
      {"editor-1", "launcher:Open Project\u2026", false},
      {"launcher", "editor:Zoom In", false},
      {"launcher", "cloud:Zoom In", false},
      {"cloud-abc", "editor:Zoom In", true},
      {"editor-1", "other:Zoom In", true},
      {"launcher", "launcher:New Window", true},
  };
  open_project("launcher", "editor-1");
  open_project("launcher", "cloud-abc");
  // Each case below sets the source itself, so the source left by the second open_project does not
  // matter.
  focus("launcher");
  const std::vector<Label> webviews = {"launcher", "editor-1", "cloud-abc", "launcher-2"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item_id + " while " + c.source + " drives the window");
    project_menu::set_menu_source(app(), "launcher", c.source);
    // Scripts pile up across cases, so each case counts from its own starting sizes and expects at
    // most one new script, in the source only.
    std::map<Label, std::size_t> before;
    for (const auto& webview : webviews) before[webview] = scripts(webview).size();
    handle(c.item_id);
    for (const auto& webview : webviews) {
      // launcher-2 is never a source, so its count must never change.
      const bool reached = c.delivered && webview == c.source;
      EXPECT_EQ(scripts(webview).size(), before[webview] + (reached ? 1 : 0)) << webview;
    }
  }
}

TEST_F(MenuChoices, TheDetailIsEverythingAfterTheFirstColonWrittenAsJson) {
  focus("launcher");
  // Only the first colon splits the id: the detail keeps "Say: " with its colon, and the quotes
  // and backslash come out escaped in the JSON.
  handle("launcher:Say: \"hi\" \\ Open Project\u2026");
  EXPECT_THAT(scripts("launcher"), ElementsAre("window.dispatchEvent(new CustomEvent('desktop-menu',{detail:"
                                               "\"Say: \\\"hi\\\" \\\\ Open Project\u2026\"}))"));
}

TEST_F(MenuChoices, ChoicesWithNowhereToGoAreDroppedWithoutAWord) {
  focus("launcher");
  // No prefix: even the one item the shell answers itself is not taken.
  handle("Keyboard Shortcuts");

  // With no window focused there is no source to ask, so the choice is dropped.
  ASSERT_TRUE(platform().unfocus_all());
  handle("launcher:New Window");

  focus("launcher");
  // Every window's focus query fails until cleared, so the target cannot be found; clearing
  // afterwards keeps the failure out of the later steps.
  platform().fail("is_focused", std::nullopt, "focus unknown", platform::headless::FailureMode::until_cleared);
  handle("launcher:New Window");
  platform().clear_failures();

  // The project web view named as the source is not there.
  project_menu::set_menu_source(app(), "launcher", "editor-9");
  handle("editor:Zoom In");

  // A page that fails to run the script changes nothing either.
  project_menu::set_menu_source(app(), "launcher", "launcher");
  // The script fails in the page, and the failure shows no dialog, as the last check confirms.
  platform().fail("evaluate_script", Label("launcher"), "page gone");
  handle("launcher:New Window");

  expect_no_scripts();
  EXPECT_THAT(platform().message_dialogs_shown(), IsEmpty());
}

TEST_F(MenuChoices, KeyboardShortcutsShowsTheListWhateverIsFocusedAndTellsNoPage) {
  focus("launcher");
  ASSERT_TRUE(report("launcher", {"Keyboard Shortcuts"}));
  ASSERT_TRUE(platform().choose_menu_item("launcher:Keyboard Shortcuts"));
  // The dialog is shown off the UI thread, so the test waits for it instead of reading the list at
  // once.
  auto shown = wait_for_dialogs(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Keyboard Shortcuts");
  EXPECT_EQ(shown[0].text, expected_shortcut_list);
  EXPECT_EQ(shown[0].kind, framework::dialogs::MessageKind::info);
  EXPECT_THAT(shown[0].buttons, ElementsAre("OK"));
  // No parent: the dialog is not attached to the focused window.
  EXPECT_EQ(shown[0].parent, std::nullopt);

  // From the editor bar, with no window focused at all.
  ASSERT_TRUE(platform().unfocus_all());
  // The editor bar's item gives the same list even with no window focused.
  handle("editor:Keyboard Shortcuts");
  shown = wait_for_dialogs(2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, expected_shortcut_list);

  // Neither choice of Keyboard Shortcuts sent a script to any page.
  expect_no_scripts();
}

}  // namespace
}  // namespace project_menu_test
