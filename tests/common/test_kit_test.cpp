// The shared test kit holds what many tests lean on: a wait that gives up,
// a lock poisoned as the program poisons one, a process seen to end, and the
// shell on the headless platform with its environment, calls and requests.
// A fault here would let the tests built on it pass without checking.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "common/eventually.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "common/headless_shell/headless_shell.hpp"
#include "common/poisoned_lock.hpp"
#include "common/process_watch.hpp"
#include "support/poison_mutex.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::answer_text;
using test_support::HeadlessShell;

constexpr const char* probe = "VANTO_TEST_KIT_PROBE";

TEST(Eventually, HoldsOnceAnotherThreadMakesTheConditionTrueAndGivesUpOtherwise) {
  std::atomic<bool> done = false;
  std::thread setter([&] { done = true; });
  EXPECT_TRUE(test_support::eventually([&] { return done.load(); }));
  setter.join();

  int looks = 0;
  EXPECT_FALSE(test_support::eventually([&] { return ++looks < 0; }, 50ms));
  EXPECT_GT(looks, 1) << "the condition was looked at more than once";
}

TEST(Poison, LeavesTheLockPoisonedSoThatTakersAreRefused) {
  support::PoisonMutex<int> mutex(7);
  test_support::poison(mutex);
  EXPECT_TRUE(mutex.is_poisoned());
  EXPECT_FALSE(mutex.lock().has_value());
}

TEST(ProcessWatch, AChildRunsUntilItEndsOrIsSentSigkillAndAZombieHasEnded) {
  const pid_t sleeper = fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  EXPECT_TRUE(test_support::process_running(sleeper));
  EXPECT_TRUE(test_support::running_unkilled(sleeper));
  EXPECT_FALSE(test_support::ended_within(sleeper, 50ms));
  ::kill(sleeper, SIGKILL);
  // At once: a SIGKILL sent is as good as the end, however soon that comes.
  EXPECT_FALSE(test_support::running_unkilled(sleeper));
  // Not reaped yet: a zombie, which counts as ended.
  EXPECT_TRUE(test_support::ended_within(sleeper));
  EXPECT_EQ(waitpid(sleeper, nullptr, 0), sleeper);
  EXPECT_FALSE(test_support::process_running(sleeper));
}

// A shell of the test's own assembly: "echo" answers its argument, "refuse"
// refuses, the scheme "kit" answers a request's method and address, and the
// exit handler sees the environment the run had.
class HeadlessShellKit : public ::testing::Test {
 protected:
  void start(HeadlessShell& shell, std::optional<std::string>& seen_at_exit) {
    framework::Builder builder;
    builder.invoke_handler([](const framework::App&, framework::Invocation& invocation) {
      if (invocation.name == "echo") {
        const auto* arguments = std::get_if<support::Json>(&invocation.payload);
        invocation.responder.resolve(arguments != nullptr ? arguments->value("text", support::Json())
                                                          : support::Json());
      } else if (invocation.name == "refuse") {
        invocation.responder.reject("not today");
      } else {
        return false;
      }
      return true;
    });
    builder.register_scheme("kit", [](const framework::App&, const framework::Label&, framework::SchemeRequest request,
                                      framework::SchemeResponder responder) {
      responder.respond({.status = 200, .headers = {}, .body = request.method + " " + request.uri});
    });
    auto handler = [&seen_at_exit](const framework::App&, framework::RunEvent& event) {
      if (event.kind() != framework::RunEvent::Kind::exit) return;
      const char* value = std::getenv(probe);
      seen_at_exit = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    ASSERT_TRUE(shell.start(std::move(builder), test_support::minimal_context({"main"}), handler));
  }
};

TEST_F(HeadlessShellKit, TheEnvironmentLastsUntilTheRunHasEnded) {
  ASSERT_EQ(std::getenv(probe), nullptr);
  std::optional<std::string> seen_at_exit;
  {
    HeadlessShell shell(test_support::ScopedEnvironment::Values{{probe, "set"}});
    start(shell, seen_at_exit);
    EXPECT_STREQ(std::getenv(probe), "set");
  }
  EXPECT_EQ(seen_at_exit, "set");
  EXPECT_EQ(std::getenv(probe), nullptr);
}

TEST_F(HeadlessShellKit, CallsAndRequestsAreAnsweredOrFailTheTest) {
  std::optional<std::string> seen_at_exit;
  HeadlessShell shell;
  start(shell, seen_at_exit);

  EXPECT_EQ(shell.call("main", "echo", {{"text", "hello"}}), "hello");
  EXPECT_EQ(shell.call("main", "echo", {{"text", 42}}), "42");
  EXPECT_EQ(shell.call("main", "refuse"), "error: not today");
  EXPECT_EQ(shell.call("nowhere", "echo"), "call failed: webview not found: nowhere");
  EXPECT_EQ(answer_text(shell.start_call("nowhere", "echo").get()), "error: call failed: webview not found: nowhere");

  auto answered = shell.get("main", "kit", "kit://localhost/x");
  EXPECT_EQ(HeadlessShell::answer_of(answered).body, "GET kit://localhost/x");

  ASSERT_TRUE(shell.add_child("main", "child-1", "kit://localhost/child"));
  auto from_child = shell.get("child-1", "kit", "kit://localhost/y");
  EXPECT_EQ(HeadlessShell::answer_of(from_child).status, 200);
  EXPECT_FALSE(shell.add_child("nowhere", "child-2", "kit://localhost/child"));

  std::future<framework::SchemeResponse> refused;
  EXPECT_NONFATAL_FAILURE(refused = shell.get("nowhere", "kit", "kit://localhost/z"), "");
  framework::SchemeResponse none;
  EXPECT_NONFATAL_FAILURE(none = HeadlessShell::answer_of(refused), "no answer");
  EXPECT_EQ(none.status, 0);
}

}  // namespace
