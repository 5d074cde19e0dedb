// The loop of the headless platform: who runs where, and what happens
// before it starts and after it ends.

#include <gtest/gtest.h>

#include <thread>

#include "platform_fixture.hpp"

namespace headless_test {
namespace {

using platform::headless::loop_not_running_text;

TEST_F(HeadlessPlatformTest, ReadyComesFirstAndEveryEventArrivesOnTheLoopThread) {
  std::vector<framework::Label> seen_from_ready;
  events.ready_hook = [&] {
    ASSERT_TRUE(platform.create_window(window_options("main")));
    // A control call made on the loop thread runs there at once.
    seen_from_ready = platform.windows();
  };
  events.keep_open = true;
  start();
  EXPECT_EQ(seen_from_ready, std::vector<framework::Label>{"main"});

  EXPECT_EQ(platform.request_close("main"), true);
  EXPECT_TRUE(platform.resize("main", 300, 200));
  EXPECT_EQ(platform.navigate("main", "app://localhost/other.html"), true);
  EXPECT_TRUE(platform.unfocus_all());
  EXPECT_TRUE(platform.finish_page_load("main", true));
  EXPECT_TRUE(platform.finish_page_load("main", false));
  EXPECT_EQ(platform.finish_page_load("ghost", true).error(), "webview not found: ghost");
  EXPECT_TRUE(platform.request_termination());
  platform.wake();
  (void)platform.windows();  // queued after the wake, so it runs after on_wake

  EXPECT_GE(events.wakes.load(), 1);
  EXPECT_TRUE(events.all_on_one_thread());
  EXPECT_EQ(events.log(), (std::vector<std::string>{
                              "ready",
                              "navigation main app://localhost/main.html",
                              "focus_gained main",
                              "close_requested main",
                              "changed main",
                              "navigation main app://localhost/other.html",
                              "focus_lost main",
                              "loaded main ok",
                              "loaded main failed",
                              "termination",
                          }));
}

TEST_F(HeadlessPlatformTest, BeforeTheStartSetUpAppliesAndInjectedEventsAreRefused) {
  platform.set_default_scale_factor(2.0);
  EXPECT_EQ(platform.focus("main"), support::fail(loop_not_running_text));
  EXPECT_TRUE(platform.windows().empty());

  events.ready_hook = [&] { ASSERT_TRUE(platform.create_window(window_options("main"))); };
  start();
  EXPECT_EQ(platform.window("main")->scale_factor, 2.0);
}

TEST_F(HeadlessPlatformTest, AfterTheEndRecordsStayReadableAndInjectedEventsAreRefused) {
  events.ready_hook = [&] { ASSERT_TRUE(platform.create_window(window_options("main"))); };
  start();
  ASSERT_TRUE(platform.set_scale_factor("main", 3.0));
  stop();

  EXPECT_EQ(platform.windows(), std::vector<framework::Label>{"main"});
  EXPECT_EQ(platform.window("main")->scale_factor, 3.0);
  EXPECT_EQ(platform.request_close("main"), support::fail(loop_not_running_text));
  EXPECT_EQ(platform.invoke("main", "anything").error(), loop_not_running_text);
  EXPECT_EQ(platform.request("main", "app", {}).error(), loop_not_running_text);
  EXPECT_EQ(platform.finish_page_load("main", true), support::fail(loop_not_running_text));
  EXPECT_EQ(platform.request_termination(), support::fail(loop_not_running_text));
}

TEST_F(HeadlessPlatformTest, QuitFromTheReadyCallbackEndsTheRunAfterIt) {
  events.ready_hook = [&] { platform.quit(); };
  std::thread loop([&] { platform.run(events); });
  loop.join();  // returns: the quit was honoured although it came before the loop waited
  EXPECT_EQ(events.log(), std::vector<std::string>{"ready"});
}

TEST_F(HeadlessPlatformTest, SchemesAreRegisteredBeforeTheLoopOnly) {
  ASSERT_TRUE(platform.register_scheme("app"));
  ASSERT_TRUE(platform.register_scheme("vanto"));
  ASSERT_TRUE(platform.register_scheme("app"));
  EXPECT_EQ(platform.registered_schemes(), (std::vector<std::string>{"app", "vanto"}));
  start();
  EXPECT_FALSE(ui([&] { return platform.register_scheme("late"); }));

  EXPECT_EQ(platform.app_page_url("index.html"), "app://localhost/index.html");
  EXPECT_EQ(platform.app_page_url("/nested/page.html"), "app://localhost/nested/page.html");
  EXPECT_EQ(platform.scheme_root_url("vanto"), "vanto://localhost");
}

}  // namespace
}  // namespace headless_test
