// The program ends its process as soon as its run is over, even while a job
// is still blocked on the blocking pool (a runtime that never answers).

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "common/scoped_environment.hpp"
#include "common/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "shell/startup.hpp"

namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessPlatform;

constexpr const char* hold_command = "test_hold_blocking_pool";

// In the child process of the death test: runs the shell on this thread, as
// main does; another thread starts a blocking job that outlasts the run by
// far and then closes the only window.
void run_shell_with_a_held_blocking_pool() {
  std::promise<HeadlessPlatform*> made;
  auto platform_made = made.get_future();
  shell::StartupOptions options;
  options.make_platform = [&made](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
    auto platform = std::make_unique<HeadlessPlatform>();
    made.set_value(platform.get());
    return std::unique_ptr<framework::Platform>(std::move(platform));
  };
  options.extra_commands = [](const framework::App& app, framework::Invocation& invocation) {
    if (invocation.name != hold_command) return false;
    (void)app.runtime().spawn_blocking([] { std::this_thread::sleep_for(120s); });
    invocation.responder.resolve(nullptr);
    return true;
  };
  options.end_process_after_run = true;
  std::thread([&platform_made] {
    HeadlessPlatform* platform = platform_made.get();
    for (;;) {
      auto answer = platform->invoke("launcher", hold_command);
      if (answer) {
        answer->wait();
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    (void)platform->request_close("launcher");
  }).detach();
  (void)shell::run_shell({}, std::move(options));
  // Coming back here means the run waited for the job and then returned.
}

TEST(ProcessEnd, TheRunEndsTheProcessWithoutWaitingForBlockedJobs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const test_support::TempDir scratch;
  const test_support::ScopedEnvironment environment({{"XDG_CONFIG_HOME", scratch.path().string()}});
  EXPECT_EXIT(run_shell_with_a_held_blocking_pool(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
