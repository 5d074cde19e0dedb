// A sign-in still running when the shell ends goes with it: at the orderly
// exit (the launcher window closed) and when the shell is terminated or
// killed (this one takes no road of its own for SIGTERM, as the GTK platform
// does). However the shell ends, what the sign-in started lives on: a
// browser it opened, in its process group with its streams elsewhere, is
// the user's, and so is a child that keeps the run's output streams open.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "cloud/cloud_site.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "common/process_watch.hpp"
#include "common/temp_dir.hpp"
#include "support/process/spawn.hpp"

namespace cloud_test {
namespace {

using test_support::local_runtime::Json;

constexpr auto patience = std::chrono::seconds(30);

struct Ending {
  const char* name;
  int signal;  // sent to the shell; 0: the launcher window is closed
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class CloudRunEnd : public ::testing::TestWithParam<Ending> {};

// The child's exit status once it has ended; none, with the child killed,
// when it runs on beyond patience.
std::optional<int> status_when_ended(support::process::Child& child) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    auto status = child.try_wait();
    if (!status) return std::nullopt;
    if (*status) return *status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  (void)child.kill();
  (void)child.wait();
  return std::nullopt;
}

TEST_P(CloudRunEnd, TheSignInRunEndsWithTheShellAndWhatItStartedLivesOn) {
  const test_support::local_runtime::RuntimeControl control;
  const test_support::TempDir runtime_folder;
  const test_support::TempDir resources;
  const test_support::TempDir home;
  const auto location = test_support::local_runtime::make_runtime_folder(runtime_folder.path());
  const auto site = resources / cloud::site_file_resource;
  std::filesystem::create_directories(site.parent_path());
  // Never reached: the sign-in does not end.
  std::ofstream(site) << "http://127.0.0.1:9\n";
  control.behave("cloud-login", {{"turns", Json::array({{{"browser_ms", 120000},
                                                         {"keep_pipes_ms", 120000},
                                                         {"hold_until", (control.folder() / "never").string()}}})}});

  support::process::Command command;
  command.program = VANTO_SHELL_WITH_SIGN_IN;
  command.args = {resources.path().string()};
  command.extra_env = {{"VANTO_LOCAL_RUNTIME", location.runtime.string()},
                       control.environment(),
                       {"HOME", home.path().string()},
                       {"XDG_CONFIG_HOME", (home / "config").string()},
                       {"XDG_DATA_HOME", (home / "data").string()}};
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::null;
  auto shell = support::process::spawn(command);
  ASSERT_TRUE(shell) << shell.error();
  auto input = shell->take_stdin();

  const auto turn = control.wait_for({.event = "turn", .key = "cloud-login"});
  if (!turn) (void)shell->kill();
  ASSERT_TRUE(turn) << "the sign-in never started";
  const int run = (*turn)["pid"].get<int>();
  ASSERT_TRUE(test_support::process_running(run));
  test_support::LeftoverProcesses leftovers{run};
  const auto browser_record = control.wait_for({.event = "browser", .key = "cloud-login"});
  const auto keeper_record = control.wait_for({.event = "keeper", .key = "cloud-login"});
  for (const auto& [record, field] :
       {std::pair{&browser_record, "browser_pid"}, std::pair{&keeper_record, "keeper_pid"}}) {
    if (*record) leftovers.add((**record)[field].get<int>());
  }
  if (!browser_record || !keeper_record) (void)shell->kill();
  ASSERT_TRUE(browser_record) << "the sign-in started no browser";
  ASSERT_TRUE(keeper_record) << "the sign-in started no keeper";
  const int browser = (*browser_record)["browser_pid"].get<int>();
  const int keeper = (*keeper_record)["keeper_pid"].get<int>();

  const int signal = GetParam().signal;
  if (signal != 0) {
    ASSERT_EQ(::kill(shell->pid(), signal), 0);
  } else {
    ASSERT_TRUE(input->write_all("close\n"));
  }
  EXPECT_EQ(status_when_ended(*shell), signal != 0 ? 128 + signal : 0);
  EXPECT_TRUE(test_support::ended_within(run)) << "the sign-in outlived the shell";
  EXPECT_TRUE(test_support::running_unkilled(browser)) << "the browser the sign-in opened was ended with it";
  EXPECT_TRUE(test_support::running_unkilled(keeper)) << "the child keeping the sign-in's streams was ended with it";
}

INSTANTIATE_TEST_SUITE_P(Endings, CloudRunEnd,
                         ::testing::Values(Ending{"OrderlyExit", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"Sigkill", SIGKILL}),
                         [](const ::testing::TestParamInfo<Ending>& ending) { return std::string(ending.param.name); });

}  // namespace
}  // namespace cloud_test
