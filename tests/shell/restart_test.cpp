// A restart request ends the run, starts the program again with the same
// arguments, and the old process ends with exit code 0, also when the new
// one cannot start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_environment.hpp"
#include "common/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "shell/startup.hpp"
#include "support/json.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::headless::HeadlessPlatform;

// The only command name that the extra_commands hook below handles.
constexpr const char* restart_command = "test_restart";
// The upper bound for every wait in this file, so a stuck run fails the test instead of hanging
// it.
constexpr auto limit = 60s;

// run_shell, as main calls it, on a thread of its own and on the headless
// platform. A page asks for the restart through the test seam's command.
class ShellRun {
 public:
  // make_platform publishes the headless platform through made_, so the test thread can reach it.
  // extra_commands answers only restart_command: it requests the restart, then resolves the call
  // with null.
  ShellRun(std::vector<std::string> arguments, fs::path restart_program) {
    shell::StartupOptions options;
    options.make_platform = [this](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
      auto platform = std::make_unique<HeadlessPlatform>();
      made_.set_value(platform.get());
      return std::unique_ptr<framework::Platform>(std::move(platform));
    };
    options.extra_commands = [](const framework::App& app, framework::Invocation& invocation) {
      if (invocation.name != restart_command) return false;
      app.request_restart();
      invocation.responder.resolve(nullptr);
      return true;
    };
    // The program the restart starts, which lets each case choose one that starts or one that
    // fails.
    options.restart_program = std::move(restart_program);
    // run_shell runs on its own thread, and its return value becomes exit_code_. The arguments and
    // options are moved into the task.
    exit_code_ =
        std::async(std::launch::async, [arguments = std::move(arguments), options = std::move(options)]() mutable {
          return shell::run_shell(arguments, std::move(options));
        });
  }

  // A run left going by a failed test is ended by closing its window.
  ~ShellRun() {
    // The run is ended only when the platform is known and run_shell has not yet returned.
    if (platform_ != nullptr && !ended()) (void)platform_->request_close("launcher");
  }

  // The platform hook captures this, so a copy would leave that hook pointing at the original
  // object.
  ShellRun(const ShellRun&) = delete;
  ShellRun& operator=(const ShellRun&) = delete;

  // Until its loop runs the platform refuses page calls; asks again until then.
  framework::Status request_restart() {
    // A promise gives out its future only once, so request_restart may be called only once per
    // run.
    auto made = made_.get_future();
    if (made.wait_for(limit) != std::future_status::ready) return support::fail("no platform was made");
    platform_ = made.get();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ended()) return support::fail("the run ended before a restart was asked for");
      // This fails with loop_not_running_text until the loop starts; it is retried every 5 ms
      // until the deadline.
      auto answer = platform_->invoke("launcher", restart_command);
      if (answer) {
        if (answer->wait_for(limit) != std::future_status::ready) return support::fail("no answer");
        const auto given = answer->get();
        // A refused answer is reported with its value dumped as text.
        return given.ok ? support::ok() : support::fail(given.value.dump());
      }
      // Any other refusal is a real failure, and retrying would not help.
      if (answer.error() != platform::headless::loop_not_running_text) return support::fail(answer.error());
      std::this_thread::sleep_for(5ms);
    }
    return support::fail("the loop never ran");
  }

  // Clearing platform_ stops the destructor from touching the platform, which belongs to the run's
  // application and is gone once run_shell returns.
  support::Result<int> exit_code() {
    if (exit_code_.wait_for(limit) != std::future_status::ready) return support::fail("run_shell did not return");
    platform_ = nullptr;
    return exit_code_.get();
  }

 private:
  // Polls with a zero wait, so checking never blocks.
  bool ended() const { return exit_code_.wait_for(0s) == std::future_status::ready; }

  std::promise<HeadlessPlatform*> made_;
  HeadlessPlatform* platform_ = nullptr;  // owned by the run's application
  std::future<int> exit_code_;
};

// The helper writes beside the target file and renames it into place, so once the file exists it
// is complete and can be parsed.
std::optional<support::Json> recorded_arguments(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  std::ifstream in(file);
  return support::Json::parse(in);
}

TEST(Restart, StartsTheProgramAgainWithTheSameArgumentsAndEndsWithZeroEvenWhenThatFails) {
  const test_support::TempDir scratch;
  const fs::path recorded = scratch / "arguments.json";
  const fs::path not_executable = scratch / "not-executable";
  // The file holds a valid script, but the next line gives it no execute bit, so starting it
  // fails.
  std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  // The configuration folder is kept inside scratch; RECORD_ARGUMENTS_TO is inherited by the
  // restarted program.
  const test_support::ScopedEnvironment environment(
      {{"XDG_CONFIG_HOME", scratch.path().string()}, {"RECORD_ARGUMENTS_TO", recorded.string()}});

  struct Case {
    const char* what;
    fs::path program;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"a program that starts", RECORD_ARGUMENTS_PROGRAM, true},
      {"no program at that path", scratch / "missing", false},
      {"a file that is not executable", not_executable, false},
  };
  // An embedded space, an empty string, non-ASCII text, and "=" followed by a space must all reach
  // the new process unchanged.
  const std::vector<std::string> arguments = {"--project", "/projects/Sans Serif.ufo", "", "ünïcode", "--a=b c"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case, so an earlier case's file cannot count as this run's start.
    fs::remove(recorded);
    ShellRun run(arguments, c.program);
    ASSERT_TRUE(run.request_restart());
    auto code = run.exit_code();
    ASSERT_TRUE(code.has_value()) << code.error();
    // The exit code is 0 in every case, including the two where the new program cannot start.
    EXPECT_EQ(*code, 0);
    if (c.starts) {
      auto seen = recorded_arguments(recorded);
      ASSERT_TRUE(seen.has_value()) << "the program did not start";
      // The arguments are recorded without the program name, so they must equal the list given to
      // run_shell.
      EXPECT_EQ(*seen, support::Json(arguments));
    }
  }
}

}  // namespace
