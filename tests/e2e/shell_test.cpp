// The shell's start-up as a user meets it: the launcher window on a first and
// a later start, the access list the launcher page runs under, and a start
// that cannot go on. Each test starts from a home of its own.

#include <gmock/gmock.h>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::HasSubstr;

constexpr const char* launcher_window = "^vanto\\.app$";

class ShellTest : public E2eTest {
 protected:
  // What the launcher page's invoke(name, args) settles to: {"value"} or {"error"}.
  static Json invoke(AppProcess& app, const std::string& webview, const std::string& name) {
    auto report = app.run_in_page(webview, "return await window.__vantoIpc.invoke(" + support::dump_json(name) + ");");
    EXPECT_TRUE(report) << report.error();
    return report ? *report : Json();
  }
};

TEST_F(ShellTest, FirstStartShowsTheLauncherMaximizedUnderTheProductName) {
  ASSERT_FALSE(std::filesystem::exists(window_state_file()));
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  const std::string id = wait_for_window(launcher_window);
  ASSERT_FALSE(id.empty()) << "no window named vanto.app";
  EXPECT_TRUE(wait_for_maximized(id, true)) << "the window manager never maximized the launcher";
  auto facts = x_facts(id);
  ASSERT_TRUE(facts) << facts.error();
  // The whole width of the screen; the height less the window manager's title bar.
  EXPECT_EQ(facts->width, facts->screen_width);
  EXPECT_GT(facts->height, facts->screen_height - 60);
  EXPECT_EQ(app->command({{"is_maximized", "launcher"}}), Json(true));
  EXPECT_EQ(app->command({{"title", "launcher"}}), Json("vanto.app"));
  EXPECT_TRUE(wait_for_painted_window(id, 16)) << "the launcher page was never painted";
  screenshot("first-start");
}

TEST_F(ShellTest, LaterStartRestoresTheGeometryKeptAtTheLastExit) {
  AppProcess* first = start_app({}, "user");
  ASSERT_TRUE(first);
  const std::string id = wait_for_window(launcher_window);
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(wait_for_maximized(id, true));
  // The user restores the window and makes it smaller, then closes it.
  ASSERT_TRUE(x().keep_window_manager());
  ASSERT_TRUE(request_maximized(x().display(), id, false));
  ASSERT_TRUE(wait_for_maximized(id, false));
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", id, "900", "640"}));
  ASSERT_TRUE(wait_for_inner_size(*first, "launcher", 900, 640));
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "alt+F4"}));
  ASSERT_EQ(first->wait_exit(), std::optional<int>(0));
  const Json saved = saved_launcher_state("user");
  EXPECT_EQ(saved.value("width", 0), 900) << saved;
  EXPECT_EQ(saved.value("height", 0), 640) << saved;
  EXPECT_EQ(saved.value("maximized", true), false) << saved;

  AppProcess* second = start_app({}, "user");
  ASSERT_TRUE(second);
  const std::string again = wait_for_window(launcher_window);
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(wait_for_inner_size(*second, "launcher", 900, 640))
      << second->command({{"inner_size", "launcher"}}).value_or(Json());
  EXPECT_EQ(second->command({{"is_maximized", "launcher"}}), Json(false));
  auto facts = x_facts(again);
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_FALSE(facts->maximized);
  EXPECT_EQ(facts->width, 900);
  // Put back where it was: closed unmoved, it keeps the same place.
  ASSERT_TRUE(second->command({{"close", "launcher"}}));
  ASSERT_EQ(second->wait_exit(), std::optional<int>(0));
  const Json kept = saved_launcher_state("user");
  EXPECT_EQ(kept.value("x", -1), saved.value("x", -2)) << kept << " after " << saved;
  EXPECT_EQ(kept.value("y", -1), saved.value("y", -2)) << kept << " after " << saved;
}

TEST_F(ShellTest, StateFileWithoutTheLauncherOpensItAtItsDeclaredSize) {
  // Not a first start, so not maximized; nothing kept, so the declared size.
  ASSERT_NO_FATAL_FAILURE(seed_empty_window_state());
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->command({{"inner_size", "launcher"}}), (Json{{"width", 1100}, {"height", 760}}));
  EXPECT_EQ(app->command({{"is_maximized", "launcher"}}), Json(false));
  EXPECT_EQ(app->command({{"title", "launcher"}}), Json("vanto.app"));
}

TEST_F(ShellTest, LauncherPageRunsUnderTheShippedAccessList) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(invoke(*app, "launcher", "plugin:app|version")["value"], Json("0.1.38"));
  EXPECT_EQ(invoke(*app, "launcher", "plugin:app|name")["value"], Json("vanto.app"));
  EXPECT_EQ(invoke(*app, "launcher", "plugin:dialog|message")["error"],
            Json("Command plugin:dialog|message not allowed by ACL"));

  // A local page in a web view the grant does not name gets nothing from it,
  // while the application's commands stay open to it.
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app, "editor-1", 300, 200));
  EXPECT_EQ(invoke(*app, "editor-1", "plugin:app|version")["error"],
            Json("Command plugin:app|version not allowed by ACL"));
  EXPECT_EQ(invoke(*app, "editor-1", "remember_family")["error"], Json("Active editor required"));
}

TEST_F(ShellTest, StartWithoutADisplayIsFatal) {
  // An empty display leaves DISPLAY unset.
  auto started = AppProcess::start({VANTO_DESKTOP_APP, {}, "", temp_ / "no-display"});
  ASSERT_TRUE(started) << started.error();
  AppProcess& app = **started;
  EXPECT_EQ(app.wait_exit(), std::optional<int>(101));
  EXPECT_THAT(app.error_output(),
              HasSubstr("vanto.app could not start: GTK could not be initialised: no display to connect to"))
      << app.transcript();
  EXPECT_TRUE(windows_named(launcher_window).empty());
}

}  // namespace
}  // namespace e2e
