#include "shell/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include "cloud/session.hpp"
#include "common/headless/headless_app.hpp"
#include "common/headless/page_calls.hpp"
#include "common/temp_dir.hpp"
#include "project_menu/project_menu.hpp"
#include "project_sessions/local_session.hpp"
#include "shell/large_stack_thread.hpp"
#include "shell/run_events.hpp"
#include "shell/update_state.hpp"
#include "support/http/client.hpp"

namespace {

using test_support::HeadlessApp;

TEST(ConfigurationThread, RunsTheWorkOnAStackOfTheAskedSize) {
  std::size_t stack_size = 0;
  auto ran = shell::run_on_thread_with_stack(shell::configuration_stack_size, [&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_GE(stack_size, 8u * 1024 * 1024);

  // A size the system refuses is the start-up's fatal message, not a crash.
  auto refused = shell::run_on_thread_with_stack(std::size_t(1) << 60, [] {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().rfind("unable to create thread with ", 0), 0u) << refused.error();
}

TEST(ConfigurationThread, BuildsTheShippedConfiguration) {
  auto context = shell::build_configuration();
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->config.product_name, "vanto.app");
  ASSERT_EQ(context->config.windows.size(), 1u);
  EXPECT_EQ(context->config.windows[0].label, "launcher");
}

class StartedShell : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_home_.path().c_str(), 1);
    auto context = shell::build_configuration();
    ASSERT_TRUE(context.has_value()) << context.error();
    auto started = harness_.start_with(
        [&](std::unique_ptr<platform::headless::HeadlessPlatform> platform) {
          shell::StartupOptions options;
          options.make_platform =
              [&platform](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
            return std::unique_ptr<framework::Platform>(std::move(platform));
          };
          return shell::start_application(std::move(*context), std::move(options));
        },
        shell::handle_run_event);
    ASSERT_TRUE(started.has_value()) << started.error();
  }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  test_support::TempDir config_home_;
  HeadlessApp harness_;
};

TEST_F(StartedShell, SharesItsStateByTypeAndPreparesTheLauncher) {
  const auto& app = harness_.app();
  EXPECT_NE(app.state<support::http::Client>(), nullptr);
  auto slot = app.state<cloud::SessionSlot>();
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->lock_blocking()->has_value());
  auto update = app.state<shell::SharedUpdateState>();
  ASSERT_NE(update, nullptr);
  {
    auto state = update->lock();
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE((*state)->pending_update.has_value());
    EXPECT_FALSE((*state)->installing);
  }
  auto sessions = app.state<project_sessions::LocalSessionMap>();
  ASSERT_NE(sessions, nullptr);
  EXPECT_TRUE((*sessions->lock())->empty());
  EXPECT_NE(app.state<project_menu::Menus>(), nullptr);

  auto launcher = harness_.platform().window("launcher");
  ASSERT_TRUE(launcher.has_value());
  EXPECT_TRUE(launcher->maximized);  // first start: no saved window state
  EXPECT_EQ(launcher->title, "vanto.app");
}

TEST_F(StartedShell, BothSchemesAnswerEmpty503UntilTheirHandlersArrive) {
  framework::WebviewConfig editor;
  editor.label = "editor-1";
  editor.url = "vanto-editor://localhost";
  ASSERT_TRUE(harness_.app().window("launcher")->add_child(editor, {0, 0}, {10, 10}));
  for (const char* scheme : {"vanto-editor", "vanto-cloud"}) {
    auto answer = test_support::request_and_wait(harness_.platform(), "editor-1", scheme,
                                                 std::string(scheme) + "://localhost/index.html");
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->status, 503) << scheme;
    EXPECT_TRUE(answer->body.empty());
  }
}

TEST_F(StartedShell, TheLauncherPageReachesTheGrantedAppQueries) {
  auto version = test_support::invoke_and_wait(harness_.platform(), "launcher", "plugin:app|version");
  ASSERT_TRUE(version.has_value());
  EXPECT_TRUE(version->ok);
  EXPECT_EQ(version->value, support::Json("0.1.38"));
  auto name = test_support::invoke_and_wait(harness_.platform(), "launcher", "plugin:app|name");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->value, support::Json("vanto.app"));
}

}  // namespace
