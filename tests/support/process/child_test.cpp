/*
 * Tests for support::process::Child, each spawning the helper program with piped standard streams.
 * They check that try_wait answers still_running without blocking, even while another thread is
 * inside wait(). They also check that the end is remembered after reaping and that kill on an
 * ended child still succeeds. A signal's end is reported as 128 plus its number, and ending_signal
 * tells it apart from the same exit code. A Child that is dropped leaves its process running, and
 * the process is reaped in the background once it ends.
 */
#include "support/process/child.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>

#include "helper_process.hpp"
#include "support/process/spawn.hpp"

namespace {

using namespace std::chrono_literals;
using process_test::ended_with;
using process_test::exit_status_when_ended;
using process_test::piped_helper_command;
using process_test::ProcessState;
using process_test::read_line;
using process_test::read_to_end;
using process_test::state_of;
using process_test::still_running;
using support::process::spawn;

TEST(Child, TryWaitSaysRunningUntilStdinClosesThenGivesTheExitCode) {
  // In echo mode the helper copies stdin until end of file, so it runs until the pipe is closed
  // and then exits with 7.
  auto child = spawn(piped_helper_command({"echo", "7"}));
  ASSERT_TRUE(child) << child.error();
  auto in = child->take_stdin();
  auto out = child->take_stdout();
  ASSERT_TRUE(in && out);

  EXPECT_EQ(child->try_wait(), still_running);
  ASSERT_TRUE(in->write_all("hello\n"));
  EXPECT_EQ(read_line(*out), "hello");
  EXPECT_EQ(child->try_wait(), still_running) << "it waits for the end of its input";

  in->close();
  // Nothing follows the echoed line, so reading to the end returns only once the child's output
  // closes.
  EXPECT_EQ(read_to_end(*out), "");
  EXPECT_EQ(exit_status_when_ended(*child), 7);
  EXPECT_EQ(state_of(child->pid()), ProcessState::reaped);

  // The end is remembered, and the released process id is left alone.
  EXPECT_EQ(child->try_wait(), ended_with(7));
  EXPECT_EQ(child->wait(), 7);
  // Kill still reports success for a child that has already been reaped.
  EXPECT_TRUE(child->kill());
}

TEST(Child, KillThenWaitReapsAChildThatIgnoresTheEndOfItsInput) {
  // In sleep mode the helper goes on sleeping after end of input, so only a signal ends it here.
  auto child = spawn(piped_helper_command({"sleep"}));
  ASSERT_TRUE(child) << child.error();
  auto out = child->take_stdout();
  ASSERT_EQ(read_line(*out), "sleeping");
  child->take_stdin()->close();
  // The shell's shutdown: stdin closed, a few polls, and it is still there.
  for (int poll = 0; poll < 10; ++poll) {
    EXPECT_EQ(child->try_wait(), still_running);
    std::this_thread::sleep_for(25ms);
  }

  ASSERT_TRUE(child->kill());
  EXPECT_EQ(child->wait(), 128 + SIGKILL);
  EXPECT_EQ(state_of(child->pid()), ProcessState::reaped);
  EXPECT_TRUE(child->kill());
  EXPECT_EQ(child->try_wait(), ended_with(128 + SIGKILL));
}

TEST(Child, ReportsTheSignalThatEndedItAs128PlusItsNumber) {
  auto child = spawn(piped_helper_command({"sleep"}));
  ASSERT_TRUE(child) << child.error();
  auto out = child->take_stdout();
  ASSERT_EQ(read_line(*out), "sleeping");
  EXPECT_EQ(child->ending_signal(), std::nullopt) << "still running";
  // The signal is sent from outside the Child object, and wait still reports it as 128 + SIGTERM.
  ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
  EXPECT_EQ(child->wait(), 128 + SIGTERM);
  EXPECT_EQ(child->ending_signal(), SIGTERM);
}

TEST(Child, TellsAnExitCodeFromASignalOfTheSameStatus) {
  // Exit codes 137 and 143 equal the statuses of SIGKILL and SIGTERM. ending_signal must stay
  // empty for them, while the killed child below reports 9 with the same 137.
  for (const int code : {0, 1, 128 + SIGKILL, 128 + SIGTERM}) {
    auto child = spawn(piped_helper_command({"exit", std::to_string(code)}));
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(exit_status_when_ended(*child), code);
    EXPECT_EQ(child->ending_signal(), std::nullopt) << code;
  }
  auto killed = spawn(piped_helper_command({"sleep"}));
  ASSERT_TRUE(killed) << killed.error();
  ASSERT_TRUE(killed->kill());
  // Seen by try_wait, the end is told the same way.
  EXPECT_EQ(exit_status_when_ended(*killed), 128 + SIGKILL);
  EXPECT_EQ(killed->ending_signal(), SIGKILL);
}

TEST(Child, TryWaitAnswersAtOnceWhileAnotherThreadWaits) {
  auto child = spawn(piped_helper_command({"echo", "5"}));
  ASSERT_TRUE(child) << child.error();
  auto in = child->take_stdin();
  std::promise<support::Result<int>> waited;
  std::thread waiter([&] { waited.set_value(child->wait()); });
  std::this_thread::sleep_for(50ms);  // lets the waiter get into wait()

  // Run on its own thread so that a blocking try_wait shows up as a timeout, not a hung test.
  auto answer = std::async(std::launch::async, [&] { return child->try_wait(); });
  const bool answered = answer.wait_for(process_test::patience) == std::future_status::ready;
  // Closing stdin lets the echo child exit with 5, which frees the waiter thread.
  in->close();  // ends the child whatever happened above, so nothing hangs
  waiter.join();
  ASSERT_TRUE(answered) << "try_wait blocked while wait() was waiting";
  EXPECT_EQ(answer.get(), still_running);
  EXPECT_EQ(waited.get_future().get(), 5);
  EXPECT_EQ(child->try_wait(), ended_with(5));
}

// The shell's way: one thread reads the first line and drains the rest,
// another copies standard error, while the owner polls for the end.
TEST(Child, PipesTakenOutAreReadOnOtherThreadsWhileTheOwnerPolls) {
  // 4 MiB per stream is far more than a pipe buffers, so the child finishes only if both pipes are
  // read at the same time.
  constexpr std::size_t bytes_per_stream = 4 * 1024 * 1024;
  auto child = spawn(piped_helper_command({"flood", std::to_string(bytes_per_stream)}));
  ASSERT_TRUE(child) << child.error();
  auto in = child->take_stdin();  // stays open, as the shell keeps it

  std::string first_line;
  std::string rest_of_stdout;
  // The pipes are moved out of the Child, so each thread reads its own while the owner polls
  // through try_wait.
  std::thread stdout_reader([pipe = std::move(*child->take_stdout()), &first_line, &rest_of_stdout]() mutable {
    first_line = read_line(pipe);
    rest_of_stdout = read_to_end(pipe);
  });
  std::string all_of_stderr;
  std::thread stderr_reader(
      [pipe = std::move(*child->take_stderr()), &all_of_stderr]() mutable { all_of_stderr = read_to_end(pipe); });

  const auto status = exit_status_when_ended(*child);
  stdout_reader.join();
  stderr_reader.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first_line, "ready");
  EXPECT_EQ(rest_of_stdout.size(), bytes_per_stream);
  EXPECT_TRUE(std::ranges::all_of(rest_of_stdout, [](char c) { return c == 'o'; }));
  EXPECT_EQ(all_of_stderr.size(), bytes_per_stream);
  EXPECT_TRUE(std::ranges::all_of(all_of_stderr, [](char c) { return c == 'e'; }));
}

TEST(DroppedChild, KeepsRunningAndIsReapedInTheBackgroundWhenKilled) {
  int pid = -1;
  {
    auto child = spawn(piped_helper_command({"sleep"}));
    ASSERT_TRUE(child) << child.error();
    pid = child->pid();
    auto out = child->take_stdout();
    ASSERT_EQ(read_line(*out), "sleeping");
  }  // closes its stdin, which the helper ignores

  // Long enough for a SIGKILL sent by the destructor to have taken effect.
  for (int look = 0; look < 20; ++look) {
    ASSERT_EQ(state_of(pid), ProcessState::running);
    std::this_thread::sleep_for(10ms);
  }
  // Once killed from outside, the background reaping must remove the zombie within
  // process_test::patience.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_TRUE(process_test::reaped_within_patience(pid)) << "pid " << pid << " stayed a zombie";
}

TEST(DroppedChild, ThatHasAlreadyEndedIsReapedInTheBackground) {
  int pid = -1;
  {
    auto child = spawn(piped_helper_command({"exit", "0"}));
    ASSERT_TRUE(child) << child.error();
    pid = child->pid();
    siginfo_t info{};
    // Waits for the end without reaping.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(state_of(pid), ProcessState::ended_not_reaped);
  }
  // Only the dropped Child's background reaping can clear this zombie.
  EXPECT_TRUE(process_test::reaped_within_patience(pid)) << "pid " << pid << " stayed a zombie";
}

}  // namespace
