// Process groups ended together: each child started with the groups that is
// still running goes with everything it started in its group, and a child
// started after the end goes at once; other children are left alone.

#include "support/process/child_groups.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "common/process_watch.hpp"
#include "helper_process.hpp"
#include "support/process/spawn.hpp"

namespace {

using support::process::ChildGroups;
using support::process::Command;
using support::process::spawn;
using support::process::Stdio;

Command in_groups(Command command, const std::shared_ptr<ChildGroups>& groups) {
  command.groups = groups;
  return command;
}

Command sleeper() {
  Command command = process_test::helper_command({"sleep"});
  command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::null;
  return command;
}

TEST(ChildGroups, EndAllEndsEachChildStillRunningWithWhatItStartedInItsGroup) {
  const auto groups = std::make_shared<ChildGroups>();
  // Ended and gone before the end: nothing of it is signalled.
  {
    auto done = spawn(in_groups(process_test::helper_command({"exit", "0"}), groups));
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done->wait(), 0);
  }
  auto run = spawn(in_groups(process_test::piped_helper_command({"keeper-and-sleep"}), groups));
  ASSERT_TRUE(run) << run.error();
  auto output = run->take_stdout();
  const std::string keeper_line = process_test::read_line(*output);
  ASSERT_FALSE(keeper_line.empty()) << "the helper named no keeper";
  const int keeper = std::stoi(keeper_line);
  auto outsider = spawn(sleeper());
  ASSERT_TRUE(outsider) << outsider.error();

  groups->end_all();
  EXPECT_EQ(process_test::exit_status_when_ended(*run), 128 + SIGKILL);
  EXPECT_TRUE(test_support::ended_within(keeper)) << "the run's own child outlived the end";
  EXPECT_EQ(outsider->try_wait(), process_test::still_running) << "a child of no group was ended";
  if (test_support::process_running(keeper)) ::kill(keeper, SIGKILL);
  (void)outsider->kill();
  (void)outsider->wait();
}

TEST(ChildGroups, AChildStartedAfterTheEndIsEndedAtOnce) {
  const auto groups = std::make_shared<ChildGroups>();
  groups->end_all();
  auto late = spawn(in_groups(sleeper(), groups));
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(process_test::exit_status_when_ended(*late), 128 + SIGKILL);
}

}  // namespace
