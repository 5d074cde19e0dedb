/*
 * Tests the shell's start-up path: running work on a thread with a chosen stack size, building the
 * shipped configuration, and starting the shell inside a headless harness. The ConfigurationThread
 * tests call the shell functions directly. StartedShell builds and starts the shell in SetUp, so
 * each test body sees a running app with its shared state, launcher window and scheme handlers.
 * ShellWithTestSeam instead starts the shell inside each test with StartupOptions that carry extra
 * commands or schemes. Each fixture points XDG_CONFIG_HOME at a fresh temporary directory, so no
 * window state saved elsewhere is found, which is why the launcher opens maximized.
 */
#include "shell/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <mutex>
#include <string>
#include <vector>

#include "cloud/session.hpp"
#include "common/headless/page_calls.hpp"
#include "common/headless_shell/headless_shell.hpp"
#include "common/temp_dir.hpp"
#include "project_menu/project_menu.hpp"
#include "project_sessions/local_session.hpp"
#include "shell/large_stack_thread.hpp"
#include "shell/update_state.hpp"
#include "support/http/client.hpp"

namespace {

using test_support::HeadlessShell;

// New threads get 2 MiB stacks while it lives, so a thread that got its size
// from the default instead of asking shows up.
class SmallDefaultStacks {
 public:
  // Keeps the process-wide default thread attributes in saved_ and then installs defaults with a 2
  // MiB stack, so every later thread that does not set its own size gets 2 MiB.
  SmallDefaultStacks() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 2 * 1024 * 1024);
    pthread_setattr_default_np(&small);
    pthread_attr_destroy(&small);
  }
  // Puts back the defaults read in the constructor and releases the saved attribute object, so the
  // smaller default lasts only as long as this object, here one test.
  ~SmallDefaultStacks() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  // Filled by pthread_getattr_default_np in the constructor and destroyed in the destructor.
  pthread_attr_t saved_;
};

// Checks the shipped size and 12 MiB. Because the default is 2 MiB here, a match shows that the
// thread asked for its size rather than inheriting it.
TEST(ConfigurationThread, RunsTheWorkOnAStackOfTheAskedSize) {
  const SmallDefaultStacks small_defaults;
  for (const std::size_t asked : {shell::configuration_stack_size, std::size_t(12) * 1024 * 1024}) {
    std::size_t stack_size = 0;
    // Reads the running thread's real stack size from inside the work. stack_size is captured by
    // reference and compared after the call returns, so the test relies on the work having
    // finished by then.
    auto ran = shell::run_on_thread_with_stack(asked, [&] {
      pthread_attr_t attributes;
      ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
      pthread_attr_getstacksize(&attributes, &stack_size);
      pthread_attr_destroy(&attributes);
    });
    ASSERT_TRUE(ran.has_value()) << ran.error();
    EXPECT_EQ(stack_size, asked);
  }
  // Pins the shipped size at 8 MiB, that is 8 * 1024 * 1024 = 8388608 bytes.
  EXPECT_EQ(shell::configuration_stack_size, 8u * 1024 * 1024);

  // A size the system refuses is the start-up's fatal message, not a crash.
  auto refused = shell::run_on_thread_with_stack(std::size_t(1) << 60, [] {});
  // 1 << 60 bytes is far beyond any stack the system grants, so thread creation fails. rfind(...,
  // 0) == 0 is a starts-with test on the fixed prefix of the error text.
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().rfind("unable to create thread with ", 0), 0u) << refused.error();
}

// The shipped configuration names the product and has exactly one window, labelled launcher; later
// tests find that name as the launcher's title and as the app's name.
TEST(ConfigurationThread, BuildsTheShippedConfiguration) {
  auto context = shell::build_configuration();
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->config.product_name, "vanto.app");
  ASSERT_EQ(context->config.windows.size(), 1u);
  EXPECT_EQ(context->config.windows[0].label, "launcher");
}

// Builds and starts a full shell before each test. An ASSERT failure in SetUp skips the test body.
class StartedShell : public ::testing::Test {
 protected:
  void SetUp() override {
    auto context = shell::build_configuration();
    ASSERT_TRUE(context.has_value()) << context.error();
    auto started = harness_.start_shell(std::move(*context));
    ASSERT_TRUE(started.has_value()) << started.error();
  }

  // Declared before harness_, so the directory exists when the harness's environment is built.
  // Members are destroyed in reverse order, so the harness goes before the directory.
  test_support::TempDir config_home_;
  HeadlessShell harness_{{{"XDG_CONFIG_HOME", config_home_.path().string()}}};
};

// Each piece of shared state is looked up by its C++ type. The cloud session slot starts empty,
// the update state has no offer and is not installing, and the local session map is empty.
TEST_F(StartedShell, SharesItsStateByTypeAndPreparesTheLauncher) {
  const auto& app = harness_.app();
  EXPECT_NE(app.state<support::http::Client>(), nullptr);
  auto slot = app.state<cloud::SessionSlot>();
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->lock_blocking()->has_value());
  auto update = app.state<shell::SharedUpdateState>();
  ASSERT_NE(update, nullptr);
  {
    // The update lock can fail, so its result is asserted before use. The braces release the guard
    // before the session map is locked.
    auto state = update->lock();
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE((*state)->pending_update.has_value());
    EXPECT_FALSE((*state)->installing);
  }
  auto sessions = app.state<project_sessions::LocalSessionMap>();
  ASSERT_NE(sessions, nullptr);
  EXPECT_TRUE((*sessions->lock())->empty());
  EXPECT_NE(app.state<project_menu::Menus>(), nullptr);

  // Asks the headless platform for its record of the window, which carries the maximized flag and
  // the title.
  auto launcher = harness_.platform().window("launcher");
  ASSERT_TRUE(launcher.has_value());
  EXPECT_TRUE(launcher->maximized);  // first start: no saved window state
  EXPECT_EQ(launcher->title, "vanto.app");
}

// Adds an editor child web view to the launcher, then requests index.html through each shell
// scheme. The editor scheme answers 503 because no session is open, the cloud scheme answers 403,
// and both bodies are empty.
TEST_F(StartedShell, BothSchemesAnswerThroughTheirGates) {
  framework::WebviewConfig editor;
  editor.label = "editor-1";
  editor.url = "vanto-editor://localhost";
  ASSERT_TRUE(harness_.app().window("launcher")->add_child(editor, {0, 0}, {10, 10}));
  // An editor web view without a session; and one the cloud gate refuses.
  for (const auto& [scheme, status] : {std::pair{"vanto-editor", 503}, std::pair{"vanto-cloud", 403}}) {
    // Sends the request as if from the editor-1 web view and blocks until an answer comes.
    auto answer = test_support::request_and_wait(harness_.platform(), "editor-1", scheme,
                                                 std::string(scheme) + "://localhost/index.html");
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->status, status) << scheme;
    EXPECT_TRUE(answer->body.empty());
  }
}

// Calls the app plugin's version and name commands as the launcher page. A successful answer shows
// the launcher is granted them; the version is 0.1.38.
TEST_F(StartedShell, TheLauncherPageReachesTheGrantedAppQueries) {
  auto version = test_support::invoke_and_wait(harness_.platform(), "launcher", "plugin:app|version");
  ASSERT_TRUE(version.has_value());
  EXPECT_TRUE(version->ok);
  EXPECT_EQ(version->value, support::Json("0.1.38"));
  auto name = test_support::invoke_and_wait(harness_.platform(), "launcher", "plugin:app|name");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->value, support::Json("vanto.app"));
}

// The test seam of StartupOptions, which only the e2e test program sets.
class ShellWithTestSeam : public ::testing::Test {
 protected:
  // A failed configuration build becomes a failed status rather than an assertion, so callers can
  // check the whole start with one ASSERT_TRUE.
  framework::Status start(shell::StartupOptions options) {
    auto context = shell::build_configuration();
    if (!context) return support::fail(context.error());
    return harness_.start_shell(std::move(*context), std::move(options));
  }

  // Answers "extra_known" and records every name it is asked about.
  framework::CommandHandler recording_extra_commands() {
    // The handler may run on runtime threads, so the name is recorded under mutex_. Returning
    // false leaves the command unhandled, which ends in the "not found" answer seen in the tests.
    return [this](const framework::App&, framework::Invocation& invocation) {
      {
        std::lock_guard lock(mutex_);
        asked_.push_back(invocation.name);
      }
      if (invocation.name != "extra_known") return false;
      invocation.responder.resolve("extra answer");
      return true;
    };
  }

  // Returns a copy taken under the lock, so the caller can compare it while handlers may still be
  // running.
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  // Invokes from the launcher with an empty JSON object. page_url, when given, is the page address
  // the call seems to come from, which decides the access rule. A failed invoke records a test
  // failure and yields a default answer.
  framework::InvokeAnswer invoke(const std::string& name, std::optional<std::string> page_url = std::nullopt) {
    auto answer = test_support::invoke_and_wait(harness_.platform(), "launcher", name, support::Json::object(),
                                                std::move(page_url));
    EXPECT_TRUE(answer.has_value()) << answer.error();
    return answer.value_or(framework::InvokeAnswer{});
  }

  test_support::TempDir config_home_;
  HeadlessShell harness_{{{"XDG_CONFIG_HOME", config_home_.path().string()}}};
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

// remember_family is answered by the shell itself, so it never reaches the handler. Only
// extra_known and nobody_knows are asked, in that order, and nobody_knows then gets the not-found
// error.
TEST_F(ShellWithTestSeam, ExtraCommandsAreAskedOnlyForNamesTheShellDoesNotKnow) {
  shell::StartupOptions options;
  options.extra_commands = recording_extra_commands();
  ASSERT_TRUE(start(std::move(options)));

  auto shells = invoke("remember_family");
  EXPECT_FALSE(shells.ok);
  EXPECT_EQ(shells.value, support::Json("Active editor required"));
  auto extra = invoke("extra_known");
  EXPECT_TRUE(extra.ok);
  EXPECT_EQ(extra.value, support::Json("extra answer"));
  auto nobodys = invoke("nobody_knows");
  EXPECT_FALSE(nobodys.ok);
  EXPECT_EQ(nobodys.value, support::Json("Command nobody_knows not found"));
  EXPECT_EQ(asked(), (std::vector<std::string>{"extra_known", "nobody_knows"}));
}

// Registers an extra scheme that always answers 200 with a fixed body, alongside the recording
// command handler.
TEST_F(ShellWithTestSeam, ExtraCommandsAreApplicationCommandsUnderTheLocalPageRule) {
  shell::StartupOptions options;
  options.extra_commands = recording_extra_commands();
  options.extra_schemes.emplace_back("seam-test", [](const framework::App&, const framework::Label&,
                                                     framework::SchemeRequest, framework::SchemeResponder responder) {
    responder.respond({.status = 200, .headers = {}, .body = "from the test scheme"});
  });
  ASSERT_TRUE(start(std::move(options)));

  // A fetch through the launcher shows the extra scheme is installed and routed to the test's
  // handler.
  auto served = test_support::request_and_wait(harness_.platform(), "launcher", "seam-test", "seam-test://localhost/x");
  ASSERT_TRUE(served.has_value()) << served.error();
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "from the test scheme");

  // A page of the extra scheme is local; a remote page is held to the access
  // list, which names no application command.
  EXPECT_TRUE(invoke("extra_known", "seam-test://localhost/page.html").ok);
  // The remote call is refused by the access list before the handler runs, so asked() holds only
  // the name from the local call.
  auto remote = invoke("extra_known", "https://example.com/");
  EXPECT_FALSE(remote.ok);
  EXPECT_EQ(remote.value, support::Json("Command extra_known not allowed by ACL"));
  EXPECT_EQ(asked(), std::vector<std::string>{"extra_known"});
}

// Tries each of the two shell scheme names as an extra scheme. start_application must refuse to
// start and give the quoted message.
TEST_F(ShellWithTestSeam, ExtraSchemeCannotTakeTheNameOfAShellScheme) {
  for (const char* taken : {"vanto-editor", "vanto-cloud"}) {
    auto context = shell::build_configuration();
    ASSERT_TRUE(context.has_value()) << context.error();
    shell::StartupOptions options;
    // Supplies a headless platform directly, because this test calls start_application without the
    // harness.
    options.make_platform = [](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
      return std::unique_ptr<framework::Platform>(std::make_unique<platform::headless::HeadlessPlatform>());
    };
    options.extra_schemes.emplace_back(taken, [](const framework::App&, const framework::Label&,
                                                 framework::SchemeRequest, framework::SchemeResponder) {});
    auto app = shell::start_application(std::move(*context), std::move(options));
    ASSERT_FALSE(app.has_value()) << taken;
    EXPECT_EQ(app.error(), std::string("vanto.app could not start: the scheme ") + taken + " is the shell's own");
  }
}

}  // namespace
