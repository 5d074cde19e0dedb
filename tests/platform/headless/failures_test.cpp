// Failures injected into the headless platform on demand.

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "platform_fixture.hpp"

namespace headless_test {
namespace {

using framework::Status;
using platform::headless::FailureMode;
namespace dialogs = framework::dialogs;

template <class T>
Status status_of(const framework::Result<T>& result) {
  if (!result) return support::fail(result.error());
  return support::ok();
}

class InjectedFailureTest : public HeadlessPlatformTest {
 protected:
  void SetUp() override {
    start();
    reset();
  }

  // A window "w" with a child "c", and nothing else.
  void reset() {
    for (const auto& window : platform.windows()) ASSERT_TRUE(ui([&] { return platform.destroy_window(window); }));
    ASSERT_TRUE(create("w"));
    ASSERT_TRUE(add_child("w", child_options("c")));
  }
};

struct OperationCase {
  std::string operation;
  std::string label;  // the label the failure is injected for
  std::function<Status(platform::headless::HeadlessPlatform&)> call;
};

TEST_F(InjectedFailureTest, EveryOperationChecksItsOwnNameFirst) {
  using P = platform::headless::HeadlessPlatform;
  const std::vector<OperationCase> cases{
      {"create_window", "new", [](P& p) { return p.create_window(window_options("new")); }},
      {"close_window", "w", [](P& p) { return p.close_window("w"); }},
      {"destroy_window", "w", [](P& p) { return p.destroy_window("w"); }},
      {"set_title", "w", [](P& p) { return p.set_title("w", "t"); }},
      {"title", "w", [](P& p) { return status_of(p.title("w")); }},
      {"maximize", "w", [](P& p) { return p.maximize("w"); }},
      {"unminimize", "w", [](P& p) { return p.unminimize("w"); }},
      {"is_maximized", "w", [](P& p) { return status_of(p.is_maximized("w")); }},
      {"focus_window", "w", [](P& p) { return p.focus_window("w"); }},
      {"is_focused", "w", [](P& p) { return status_of(p.is_focused("w")); }},
      {"inner_size", "w", [](P& p) { return status_of(p.inner_size("w")); }},
      {"scale_factor", "w", [](P& p) { return status_of(p.scale_factor("w")); }},
      {"geometry", "w", [](P& p) { return status_of(p.geometry("w")); }},
      {"add_child_webview", "c2", [](P& p) { return p.add_child_webview("w", child_options("c2")); }},
      {"show_webview", "c", [](P& p) { return p.show_webview("c"); }},
      {"hide_webview", "c", [](P& p) { return p.hide_webview("c"); }},
      {"focus_webview", "c", [](P& p) { return p.focus_webview("c"); }},
      {"close_webview", "c", [](P& p) { return p.close_webview("c"); }},
      {"evaluate_script", "c", [](P& p) { return p.evaluate_script("c", "x()"); }},
      {"webview_url", "c", [](P& p) { return status_of(p.webview_url("c")); }},
      {"show_menu_bar", "w", [](P& p) { return p.show_menu_bar("w", nullptr); }},
  };
  for (const auto& [operation, label, call] : cases) {
    SCOPED_TRACE(operation);
    reset();
    const auto before_windows = platform.windows();
    const auto before_webviews = platform.webviews();
    platform.fail(operation, label, operation + " failed");
    EXPECT_EQ(ui([&] { return call(platform); }), support::fail(operation + " failed"));
    EXPECT_EQ(platform.windows(), before_windows);
    EXPECT_EQ(platform.webviews(), before_webviews);
    EXPECT_TRUE(ui([&] { return call(platform); }));  // a one-time failure is used up
  }
}

TEST_F(InjectedFailureTest, AFailureForALabelSparesTheOthers) {
  ASSERT_TRUE(add_child("w", child_options("launcher")));
  platform.fail("hide_webview", "launcher", "hide failed", FailureMode::until_cleared);
  EXPECT_TRUE(ui([&] { return platform.hide_webview("c"); }));
  EXPECT_EQ(ui([&] { return platform.hide_webview("launcher"); }), support::fail("hide failed"));
  EXPECT_EQ(ui([&] { return platform.hide_webview("launcher"); }), support::fail("hide failed"));
  EXPECT_TRUE(platform.webview("launcher")->visible);
  platform.clear_failure("hide_webview");
  EXPECT_TRUE(ui([&] { return platform.hide_webview("launcher"); }));
}

TEST_F(InjectedFailureTest, AFailureForAnyLabelHitsEveryOne) {
  platform.fail("set_title", std::nullopt, "no titles", FailureMode::until_cleared);
  platform.fail("maximize", std::nullopt, "no maximizing");
  EXPECT_EQ(ui([&] { return platform.set_title("w", "a"); }), support::fail("no titles"));
  ASSERT_TRUE(create("second"));
  EXPECT_EQ(ui([&] { return platform.set_title("second", "b"); }), support::fail("no titles"));
  platform.clear_failures();
  EXPECT_TRUE(ui([&] { return platform.set_title("second", "b"); }));
  EXPECT_TRUE(ui([&] { return platform.maximize("w"); }));
}

TEST_F(InjectedFailureTest, OneTimeFailuresAreUsedUpInTheOrderGiven) {
  platform.fail("title", "w", "first");
  platform.fail("title", "w", "second");
  EXPECT_EQ(ui([&] { return platform.title("w"); }).error(), "first");
  EXPECT_EQ(ui([&] { return platform.title("w"); }).error(), "second");
  EXPECT_EQ(ui([&] { return platform.title("w"); }), "w");
}

TEST_F(InjectedFailureTest, DialogFailuresAnswerThroughTheDialog) {
  platform.fail("show_file_dialog", std::nullopt, "no portal");
  platform.fail("show_message_dialog", std::nullopt, "no display");
  platform.script_message_dialog(std::optional<std::string>("Yes"));
  std::promise<dialogs::FileAnswer> file;
  std::promise<dialogs::MessageAnswer> message;
  ui([&] {
    platform.show_file_dialog({}, [&](dialogs::FileAnswer answer) { file.set_value(std::move(answer)); });
    platform.show_message_dialog({}, [&](dialogs::MessageAnswer answer) { message.set_value(std::move(answer)); });
  });
  auto file_answer = file.get_future().get();
  ASSERT_FALSE(file_answer);
  EXPECT_EQ(file_answer.error(), "no portal");
  EXPECT_EQ(message.get_future().get(), std::nullopt);
  EXPECT_TRUE(platform.message_dialogs_shown().empty());  // a failed dialog never showed
}

TEST(InjectedSchemeFailure, RegisteringASchemeCanFail) {
  platform::headless::HeadlessPlatform platform;
  platform.fail("register_scheme", "vanto", "taken");
  EXPECT_EQ(platform.register_scheme("vanto"), support::fail("taken"));
  EXPECT_TRUE(platform.register_scheme("app"));
  EXPECT_EQ(platform.registered_schemes(), std::vector<std::string>{"app"});
}

}  // namespace
}  // namespace headless_test
