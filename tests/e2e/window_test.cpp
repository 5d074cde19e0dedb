// Windows, child web views and what persists between runs, on the GTK platform
// (the launcher's geometry on a first and a later start: shell_test.cpp).

#include <gmock/gmock.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

using WindowTest = E2eTest;

TEST_F(WindowTest, ClosingTheLastWindowEndsTheProgramWithCodeZero) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->command({{"close", "launcher"}}));
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0));
}

TEST_F(WindowTest, AutoResizingChildrenKeepTheirShareOfTheWindow) {
  // Not a first start: the window opens at 1100x760, unmaximized, so it can be resized.
  ASSERT_NO_FATAL_FAILURE(seed_empty_window_state());
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  ASSERT_EQ(app->command({{"inner_size", "launcher"}}), (Json{{"width", 1100}, {"height", 760}}));
  // A child given the whole window covers the page area below the menu bar.
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app, "cover", 1100, 760, true));
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app, "half", 550, 380, true));
  const Json area = page_size(*app, "launcher");
  ASSERT_EQ(area[0], Json(1100));
  EXPECT_EQ(page_size(*app, "cover"), area);
  EXPECT_EQ(page_size(*app, "half"), Json::array({550, 380}));

  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", id, "800", "600"}));
  EXPECT_TRUE(wait_for_page_size(*app, "half", Json::array({400, 300}))) << page_size(*app, "half");
  EXPECT_TRUE(wait_for_page_size(*app, "launcher", Json::array({800, area[1].get<int>() - 160})))
      << page_size(*app, "launcher");
  EXPECT_EQ(page_size(*app, "cover"), page_size(*app, "launcher"));
  EXPECT_EQ(app->command({{"inner_size", "launcher"}}), (Json{{"width", 800}, {"height", 600}}));
}

TEST_F(WindowTest, HidingTheFocusedChildGivesTheFocusBackToTheWindowsPage) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  // A page has the focus only in the active window; on a busy machine the
  // window manager may not have activated the new window yet.
  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app, "child", 500, 400));
  ASSERT_TRUE(app->command({{"focus", "child"}}));
  ASSERT_TRUE(page_gets_focus(*app, "child"));

  ASSERT_TRUE(app->command({{"hide", "child"}}));
  EXPECT_TRUE(page_gets_focus(*app, "launcher"));
}

TEST_F(WindowTest, AWindowClosedMaximizedKeepsItsNormalSizeForTheNextStart) {
  // A first start: the setup hook maximizes the launcher, which was never shown at its 1100x760.
  AppProcess* first = start_app({}, "user");
  ASSERT_TRUE(first);
  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(wait_for_maximized(id, true));
  ASSERT_TRUE(first->command({{"close", "launcher"}}));
  ASSERT_EQ(first->wait_exit(), std::optional<int>(0));
  const Json saved = saved_launcher_state("user");
  EXPECT_EQ(saved.value("width", 0), 1100) << saved;
  EXPECT_EQ(saved.value("height", 0), 760) << saved;
  EXPECT_EQ(saved.value("maximized", false), true) << saved;

  AppProcess* second = start_app({}, "user");
  ASSERT_TRUE(second);
  const std::string again = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(again.empty());
  ASSERT_TRUE(wait_for_maximized(again, true)) << "the saved maximized state was not restored";
  auto maximized = x_facts(again);
  ASSERT_TRUE(maximized) << maximized.error();
  EXPECT_EQ(maximized->width, maximized->screen_width);
  // The user restores it: back to its normal size, the menu bar within it.
  ASSERT_TRUE(x().keep_window_manager());
  ASSERT_TRUE(request_maximized(x().display(), again, false));
  ASSERT_TRUE(wait_for_maximized(again, false));
  EXPECT_TRUE(wait_for_inner_size(*second, "launcher", 1100, 760))
      << second->command({{"inner_size", "launcher"}}).value_or(Json());
  auto restored = x_facts(again);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(restored->width, 1100);
  EXPECT_EQ(restored->height, 760);
  // The page follows, below the menu bar.
  const auto page_width = [&] {
    const Json size = page_size(*second, "launcher");
    return size.is_array() && !size.empty() ? size[0] : Json();
  };
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  while (page_width() != Json(1100) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(page_width(), Json(1100));
  EXPECT_TRUE(wait_for_painted_window(again, 16)) << "the launcher page was never painted";
  screenshot("restored-after-a-maximized-close");

  // Maximized by the user this time, who closes it so: the normal geometry is kept again.
  ASSERT_TRUE(x().keep_window_manager());
  ASSERT_TRUE(request_maximized(x().display(), again, true));
  ASSERT_TRUE(wait_for_maximized(again, true));
  EXPECT_TRUE(wait_for_inner_size(*second, "launcher", maximized->width, maximized->height))
      << second->command({{"inner_size", "launcher"}}).value_or(Json());
  ASSERT_TRUE(second->command({{"close", "launcher"}}));
  ASSERT_EQ(second->wait_exit(), std::optional<int>(0));
  const Json kept = saved_launcher_state("user");
  EXPECT_EQ(kept, saved) << kept << " after " << saved;
}

TEST_F(WindowTest, LocalStorageOfTheLauncherPersistsAcrossRuns) {
  AppProcess* first = start_app({}, "user");
  ASSERT_TRUE(first);
  auto stored = first->run_in_page("launcher", "localStorage.setItem('kept', 'across runs'); return true;");
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_TRUE(first->command({{"close", "launcher"}}));
  ASSERT_EQ(first->wait_exit(), std::optional<int>(0));

  AppProcess* second = start_app({}, "user");
  ASSERT_TRUE(second);
  auto kept = second->run_in_page("launcher", "return localStorage.getItem('kept');");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ((*kept)["value"], Json("across runs"));
}

}  // namespace
}  // namespace e2e
