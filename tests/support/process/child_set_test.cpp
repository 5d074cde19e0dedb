// Children ended together: each child started in the set that is still
// running is killed, it alone (what it started lives on, in its process
// group too), a child started after the end goes at once, and children of
// no set are left alone.

#include "support/process/child_set.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "common/process_watch.hpp"
#include "helper_process.hpp"
#include "support/process/spawn.hpp"

namespace {

using support::process::ChildSet;
using support::process::Command;
using support::process::spawn;
using support::process::Stdio;

Command in_set(Command command, const std::shared_ptr<ChildSet>& set) {
  command.ended_with = set;
  return command;
}

Command sleeper() {
  Command command = process_test::helper_command({"sleep"});
  command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::null;
  return command;
}

TEST(ChildSet, EndAllKillsEachChildStillRunningAndLeavesWhatItStarted) {
  const auto set = std::make_shared<ChildSet>();
  // Ended and gone before the end: nothing of it is signalled.
  {
    auto done = spawn(in_set(process_test::helper_command({"exit", "0"}), set));
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done->wait(), 0);
  }
  // The helper's own child stays in the helper's process group.
  auto run = spawn(in_set(process_test::piped_helper_command({"keeper-and-sleep"}), set));
  ASSERT_TRUE(run) << run.error();
  auto output = run->take_stdout();
  const std::string keeper_line = process_test::read_line(*output);
  ASSERT_FALSE(keeper_line.empty()) << "the helper named no keeper";
  const int keeper = std::stoi(keeper_line);
  auto outsider = spawn(sleeper());
  ASSERT_TRUE(outsider) << outsider.error();

  set->end_all();
  EXPECT_TRUE(test_support::running_unkilled(keeper)) << "the run's own child was killed with it";
  EXPECT_EQ(process_test::exit_status_when_ended(*run), 128 + SIGKILL);
  EXPECT_TRUE(test_support::running_unkilled(keeper)) << "the run's own child did not outlive it";
  EXPECT_EQ(outsider->try_wait(), process_test::still_running) << "a child of no set was ended";
  if (test_support::process_running(keeper)) ::kill(keeper, SIGKILL);
  (void)outsider->kill();
  (void)outsider->wait();
}

TEST(ChildSet, AChildStartedAfterTheEndIsEndedAtOnce) {
  const auto set = std::make_shared<ChildSet>();
  set->end_all();
  auto late = spawn(in_set(sleeper(), set));
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(process_test::exit_status_when_ended(*late), 128 + SIGKILL);
}

}  // namespace
