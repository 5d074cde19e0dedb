// Windows of the headless platform: focus, closing, sizes and state.

#include <gtest/gtest.h>

#include <functional>

#include "platform_fixture.hpp"

namespace headless_test {
namespace {

using framework::PhysicalPosition;
using framework::PhysicalSize;
using framework::Status;
using framework::WindowGeometry;
using Log = std::vector<std::string>;

// Keeps only the error of a Result<T>, so that queries returning a value fit into the same table
// as calls returning a Status.
template <class T>
Status status_of(const framework::Result<T>& result) {
  if (!result) return support::fail(result.error());
  return support::ok();
}

TEST_F(HeadlessPlatformTest, OneWindowHasFocusAndEachChangeIsReportedOnce) {
  start();
  ASSERT_TRUE(create("a"));
  ASSERT_TRUE(create("b"));
  // "quiet" takes no focus and "hidden" is not shown, so "b", the last window created with focus,
  // keeps it.
  ASSERT_TRUE(create("quiet", /*focus=*/false));
  auto hidden = window_options("hidden");
  hidden.visible = false;
  ASSERT_TRUE(create(hidden));
  EXPECT_EQ(platform.focused_window(), "b");
  // Only one window holds focus, so giving it to "b" took it from "a".
  EXPECT_FALSE(platform.window("a")->focused);
  EXPECT_TRUE(platform.window("b")->focused);

  events.clear_log();
  ASSERT_TRUE(ui([&] { return platform.focus_window("a"); }));
  // The second focus of "a" changes nothing, so no second pair of entries appears.
  ASSERT_TRUE(ui([&] { return platform.focus_window("a"); }));
  EXPECT_EQ(ui([&] { return platform.is_focused("a"); }), true);
  EXPECT_EQ(ui([&] { return platform.is_focused("b"); }), false);
  // focus and unfocus_all are called from the test thread, unlike focus_window, which goes through
  // ui.
  ASSERT_TRUE(platform.focus("quiet"));
  ASSERT_TRUE(platform.unfocus_all());
  // With no window focused, the second call reports nothing. The log traces the changes: b loses
  // and a gains, then a loses and quiet gains, then quiet loses.
  ASSERT_TRUE(platform.unfocus_all());
  EXPECT_EQ(platform.focused_window(), std::nullopt);
  EXPECT_EQ(events.log(),
            (Log{"focus_lost b", "focus_gained a", "focus_lost a", "focus_gained quiet", "focus_lost quiet"}));
}

TEST_F(HeadlessPlatformTest, ACloseRequestMayKeepTheWindowOpen) {
  start();
  ASSERT_TRUE(create("main"));
  ASSERT_TRUE(add_child("main", child_options("side")));
  events.clear_log();

  // While the events keep windows open, request_close answers true and the window stays, and
  // close_window asks as well; both requests are logged.
  events.keep_open = true;
  EXPECT_EQ(platform.request_close("main"), true);
  ASSERT_TRUE(ui([&] { return platform.close_window("main"); }));
  EXPECT_EQ(platform.windows(), Log{"main"});
  EXPECT_EQ(events.log(), (Log{"close_requested main", "close_requested main"}));

  events.keep_open = false;
  events.clear_log();
  // Now the request answers false, and the window, its child "side" and the focus all go. Only
  // "destroyed main" is logged, with no entry for the child.
  EXPECT_EQ(platform.request_close("main"), false);
  EXPECT_TRUE(platform.windows().empty());
  EXPECT_TRUE(platform.webviews().empty());
  EXPECT_EQ(platform.focused_window(), std::nullopt);
  EXPECT_EQ(events.log(), (Log{"close_requested main", "destroyed main"}));
}

TEST_F(HeadlessPlatformTest, DestroyingDoesNotAsk) {
  start();
  ASSERT_TRUE(create("a"));
  ASSERT_TRUE(create("b"));
  // Keeping windows open would stop a close, so the log without close_requested shows that destroy
  // never asks.
  events.keep_open = true;
  events.clear_log();
  ASSERT_TRUE(ui([&] { return platform.destroy_window("a"); }));
  ASSERT_TRUE(platform.destroy("b"));
  EXPECT_TRUE(platform.windows().empty());
  EXPECT_EQ(events.log(), (Log{"destroyed a", "destroyed b"}));
}

TEST_F(HeadlessPlatformTest, UnknownLabelsAreNamedInTheError) {
  start();
  ASSERT_TRUE(create("main"));
  // Each window call must fail with the same message, naming the unknown label.
  const std::vector<std::pair<std::string, std::function<Status()>>> window_calls{
      {"close_window", [&] { return platform.close_window("ghost"); }},
      {"destroy_window", [&] { return platform.destroy_window("ghost"); }},
      {"set_title", [&] { return platform.set_title("ghost", "t"); }},
      {"maximize", [&] { return platform.maximize("ghost"); }},
      {"focus_window", [&] { return platform.focus_window("ghost"); }},
      {"show_menu_bar", [&] { return platform.show_menu_bar("ghost", nullptr); }},
      {"add_child_webview", [&] { return platform.add_child_webview("ghost", child_options("child")); }},
      {"title", [&] { return status_of(platform.title("ghost")); }},
      {"is_maximized", [&] { return status_of(platform.is_maximized("ghost")); }},
      {"is_focused", [&] { return status_of(platform.is_focused("ghost")); }},
      {"inner_size", [&] { return status_of(platform.inner_size("ghost")); }},
      {"scale_factor", [&] { return status_of(platform.scale_factor("ghost")); }},
      {"geometry", [&] { return status_of(platform.geometry("ghost")); }},
  };
  for (const auto& [name, call] : window_calls) {
    SCOPED_TRACE(name);
    // Every entry returns Status, so the same check covers plain calls and the queries wrapped by
    // status_of.
    auto result = ui(call);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "window not found: ghost");
  }
  const std::vector<std::pair<std::string, std::function<Status()>>> webview_calls{
      {"show_webview", [&] { return platform.show_webview("ghost"); }},
      {"hide_webview", [&] { return platform.hide_webview("ghost"); }},
      {"focus_webview", [&] { return platform.focus_webview("ghost"); }},
      {"close_webview", [&] { return platform.close_webview("ghost"); }},
      {"evaluate_script", [&] { return platform.evaluate_script("ghost", "1"); }},
      {"webview_url", [&] { return status_of(platform.webview_url("ghost")); }},
  };
  for (const auto& [name, call] : webview_calls) {
    SCOPED_TRACE(name);
    auto result = ui(call);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "webview not found: ghost");
  }
  // These three calls are made from the test thread and report unknown labels in the same way.
  EXPECT_EQ(platform.request_close("ghost").error(), "window not found: ghost");
  EXPECT_EQ(platform.navigate("ghost", "app://localhost/").error(), "webview not found: ghost");
  EXPECT_EQ(platform.invoke("ghost", "cmd").error(), "webview not found: ghost");
}

TEST_F(HeadlessPlatformTest, SizesArePhysicalPixelsOfTheLogicalSize) {
  start();
  auto options = window_options("main");
  options.width = 800;
  options.height = 600;
  options.x = 10;
  options.y = 20;
  ASSERT_TRUE(create(options));
  EXPECT_EQ(ui([&] { return platform.inner_size("main"); }), (PhysicalSize{800, 600}));
  EXPECT_EQ(ui([&] { return platform.scale_factor("main"); }), 1.0);

  events.clear_log();
  // At scale 1.5 the 800 x 600 window becomes 1200 x 900 physical pixels, and its position (10,
  // 20) becomes (15, 30). The change is reported once.
  ASSERT_TRUE(platform.set_scale_factor("main", 1.5));
  EXPECT_EQ(ui([&] { return platform.inner_size("main"); }), (PhysicalSize{1200, 900}));
  EXPECT_EQ(ui([&] { return platform.geometry("main"); }),
            (WindowGeometry{.x = 15, .y = 30, .width = 1200, .height = 900, .maximized = false}));
  EXPECT_EQ(events.log(), Log{"changed main"});
  // A scale factor of zero is refused.
  EXPECT_FALSE(platform.set_scale_factor("main", 0));
}

TEST_F(HeadlessPlatformTest, SavedGeometryIsRestoredAtCreation) {
  // Set before start, the default applies to windows created afterwards.
  platform.set_default_scale_factor(2.0);
  start();
  auto options = window_options("main");
  const WindowGeometry saved{.x = 100, .y = 50, .width = 1000, .height = 700, .maximized = true};
  options.restore = saved;
  ASSERT_TRUE(create(options));
  EXPECT_EQ(ui([&] { return platform.geometry("main"); }), saved);
  EXPECT_EQ(ui([&] { return platform.is_maximized("main"); }), true);
  // The saved geometry is in physical pixels, so a width of 1000 at scale 2 gives a logical width
  // of 500.
  EXPECT_EQ(platform.window("main")->width, 500);
  EXPECT_EQ(platform.window("main")->restored_from, saved);
}

TEST_F(HeadlessPlatformTest, ResizingKeepsTheShareOfAutoResizingChildrenOnly) {
  start();
  // The default size is 800 x 600, as the sizes test shows at scale 1.
  ASSERT_TRUE(create("main"));  // 800 x 600
  ASSERT_TRUE(add_child("main", child_options("right", {400, 0}, {400, 600}, /*auto_resize=*/true)));
  ASSERT_TRUE(add_child("main", child_options("badge", {5, 5}, {50, 20})));
  events.clear_log();

  // From 800 x 600 to 1600 x 300, width doubles and height halves. The auto-resizing "right" moves
  // from x 400 to 800 and goes from 400 x 600 to 800 x 300. "badge" does not auto-resize and keeps
  // its place and size.
  ASSERT_TRUE(platform.resize("main", 1600, 300));
  auto right = platform.webview("right");
  EXPECT_EQ(right->position, (PhysicalPosition{800, 0}));
  EXPECT_EQ(right->size, (PhysicalSize{800, 300}));
  auto badge = platform.webview("badge");
  EXPECT_EQ(badge->position, (PhysicalPosition{5, 5}));
  EXPECT_EQ(badge->size, (PhysicalSize{50, 20}));
  EXPECT_EQ(ui([&] { return platform.inner_size("main"); }), (PhysicalSize{1600, 300}));
  EXPECT_EQ(events.log(), Log{"changed main"});
}

TEST_F(HeadlessPlatformTest, StateChangesAreReportedWhenTheyChangeSomething) {
  start();
  ASSERT_TRUE(create("main"));
  events.clear_log();
  ASSERT_TRUE(ui([&] { return platform.maximize("main"); }));
  // The second maximize changes nothing. The three entries come from maximize, minimize and the
  // first unminimize.
  ASSERT_TRUE(ui([&] { return platform.maximize("main"); }));
  EXPECT_EQ(ui([&] { return platform.is_maximized("main"); }), true);
  ASSERT_TRUE(platform.minimize("main"));
  EXPECT_TRUE(platform.window("main")->minimized);
  ASSERT_TRUE(ui([&] { return platform.unminimize("main"); }));
  ASSERT_TRUE(ui([&] { return platform.unminimize("main"); }));
  EXPECT_FALSE(platform.window("main")->minimized);
  EXPECT_EQ(events.log(), (Log{"changed main", "changed main", "changed main"}));

  ASSERT_TRUE(ui([&] { return platform.set_title("main", "Renamed"); }));
  EXPECT_EQ(ui([&] { return platform.title("main"); }), "Renamed");
}

}  // namespace
}  // namespace headless_test
