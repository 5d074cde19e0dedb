// Windows, child web views and what persists between runs, on the GTK platform.

#include <gmock/gmock.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

class WindowTest : public E2eTest {
 protected:
  // The page's own view of its size, in a web view of `app`.
  static Json page_size(AppProcess& app, const std::string& webview) {
    auto size = app.run_in_page(webview, "return [window.innerWidth, window.innerHeight];");
    EXPECT_TRUE(size) << size.error();
    return size ? size->value("value", Json()) : Json();
  }

  // Polls until the page's size is `expected`.
  static bool wait_for_page_size(AppProcess& app, const std::string& webview, const Json& expected) {
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (page_size(app, webview) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  static void add_child(AppProcess& app, const std::string& label, int width, int height) {
    const std::size_t from = app.line_count();
    auto added = app.command({{"add_child",
                               {{"window", "launcher"}, {"label", label}, {"url", "e2e-scheme://localhost/page.html"},
                                {"width", width}, {"height", height}, {"auto_resize", true}}}});
    ASSERT_TRUE(added) << added.error();
    ASSERT_TRUE(app.wait_for_json(
        [&](const Json& line) { return line.value("webview", "") == label && line.contains("report"); }, answer_limit,
        from));
  }
};

TEST_F(WindowTest, ClosingTheLastWindowEndsTheProgramWithCodeZero) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->command({{"close", "launcher"}}));
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0));
}

TEST_F(WindowTest, AutoResizingChildrenKeepTheirShareOfTheWindow) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  ASSERT_NO_FATAL_FAILURE(add_child(*app, "cover", 1100, 760));
  ASSERT_NO_FATAL_FAILURE(add_child(*app, "half", 550, 380));
  EXPECT_EQ(page_size(*app, "cover"), Json::array({1100, 760}));
  EXPECT_EQ(page_size(*app, "half"), Json::array({550, 380}));

  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", id, "800", "600"}));
  EXPECT_TRUE(wait_for_page_size(*app, "cover", Json::array({800, 600}))) << page_size(*app, "cover");
  EXPECT_TRUE(wait_for_page_size(*app, "half", Json::array({400, 300}))) << page_size(*app, "half");
  EXPECT_EQ(app->command({{"inner_size", "launcher"}}), (Json{{"width", 800}, {"height", 600}}));
}

TEST_F(WindowTest, HidingTheFocusedChildGivesTheFocusBackToTheWindowsPage) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  ASSERT_NO_FATAL_FAILURE(add_child(*app, "child", 500, 400));
  ASSERT_TRUE(app->command({{"focus", "child"}}));
  auto child_focus = app->run_in_page("child", "return document.hasFocus();");
  ASSERT_TRUE(child_focus) << child_focus.error();
  ASSERT_EQ((*child_focus)["value"], Json(true));

  ASSERT_TRUE(app->command({{"hide", "child"}}));
  auto focus = app->run_in_page("launcher", "return document.hasFocus();");
  ASSERT_TRUE(focus) << focus.error();
  EXPECT_EQ((*focus)["value"], Json(true));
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

TEST_F(WindowTest, WindowSizeIsRestoredInTheNextRun) {
  AppProcess* first = start_app({}, "user");
  ASSERT_TRUE(first);
  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", id, "900", "640"}));
  ASSERT_TRUE(wait_for_page_size(*first, "launcher", Json::array({900, 640})));
  ASSERT_TRUE(first->command({{"close", "launcher"}}));
  ASSERT_EQ(first->wait_exit(), std::optional<int>(0));

  AppProcess* second = start_app({}, "user");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->command({{"inner_size", "launcher"}}), (Json{{"width", 900}, {"height", 640}}));
}

}  // namespace
}  // namespace e2e
