// A child tied to its starting thread ends with the program that started
// it, whether that program exits while the run goes on or is killed; an
// untied one outlives it, which shows the tests would see a survivor.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "common/process_watch.hpp"
#include "common/temp_dir.hpp"
#include "helper_process.hpp"
#include "support/process/spawn.hpp"

namespace {

using namespace std::chrono_literals;

struct EndCase {
  const char* name;
  bool tied;
  bool killed;  // the starter is killed with SIGKILL; else it exits by itself
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TiedStart : public testing::TestWithParam<EndCase> {};

// The pid the helper noted, once it has.
std::optional<int> noted_pid(const std::filesystem::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + process_test::patience;
  std::error_code absent;
  while (!std::filesystem::exists(file, absent)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  int pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

TEST_P(TiedStart, TheRunEndsWithItsStarterOnlyWhenTied) {
  const EndCase& c = GetParam();
  const test_support::TempDir folder;
  const auto pid_file = folder / "run.pid";
  support::process::Command starter;
  starter.program = VANTO_TIED_RUN_STARTER;
  starter.args = {VANTO_PROCESS_CHILD_HELPER, pid_file.string(), c.tied ? "tied" : "untied",
                  c.killed ? "stay" : "exit"};
  starter.stdin_mode = support::process::Stdio::null;
  auto child = support::process::spawn(starter);
  ASSERT_TRUE(child) << child.error();

  const auto run = noted_pid(pid_file);
  if (!run) (void)child->kill();
  ASSERT_TRUE(run) << "the run never started";
  if (c.killed) {
    ASSERT_TRUE(child->kill());
  }
  EXPECT_EQ(process_test::exit_status_when_ended(*child), c.killed ? 128 + SIGKILL : 0);

  if (c.tied) {
    EXPECT_TRUE(test_support::ended_within(*run)) << "the run outlived the program that started it";
  } else {
    EXPECT_TRUE(test_support::process_running(*run)) << "an untied run ended with its starter";
  }
  if (test_support::process_running(*run)) ::kill(*run, SIGKILL);
}

// The tie follows the thread, not the program: a child started on a thread
// that ends while the program goes on dies with that thread. That is why a
// tied child's starting thread must wait for it to its end.
TEST(TiedStartThread, TheEndOfTheStartingThreadAloneKillsTheChild) {
  support::process::Command command = process_test::helper_command({"sleep"});
  command.die_with_starting_thread = true;
  command.stdin_mode = support::process::Stdio::null;
  command.stdout_mode = support::process::Stdio::null;
  std::optional<support::Result<support::process::Child>> started;
  std::thread([&] { started.emplace(support::process::spawn(command)); }).join();
  ASSERT_TRUE(started && *started) << started->error();
  support::process::Child& child = **started;

  const auto status = process_test::exit_status_when_ended(child);
  if (!status) {
    (void)child.kill();
    (void)child.wait();
  }
  ASSERT_TRUE(status) << "the child outlived the thread that started it";
  EXPECT_EQ(*status, 128 + SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Endings, TiedStart,
                         testing::Values(EndCase{"TiedRunAndAnExitWhileItRuns", true, false},
                                         EndCase{"TiedRunAndSigkillOfTheStarter", true, true},
                                         EndCase{"UntiedRunAndAnExitWhileItRuns", false, false},
                                         EndCase{"UntiedRunAndSigkillOfTheStarter", false, true}),
                         [](const testing::TestParamInfo<EndCase>& c) { return std::string(c.param.name); });

}  // namespace
