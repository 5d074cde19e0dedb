/*
 * Tests run_to_completion, which starts the helper, feeds it input, collects both output streams
 * and reports status, signal, per-stream cut flags and whether its time limit struck. Cases cover
 * megabytes on both streams at once, byte limits that keep a prefix while the rest is still
 * drained, exit codes told apart from signals, how each stdin mode maps to a pipe or /dev/null,
 * and time limits under both ReadUntil modes. within_patience runs the call on a detached thread,
 * so a run that hangs fails its test instead of holding it. One test runs inside run_confined with
 * a seccomp filter that refuses pidfd_open, checking that the child's end still ends the wait.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/confined_run.hpp"
#include "common/process_watch.hpp"
#include "helper_process.hpp"
#include "support/os_error.hpp"
#include "support/process/run.hpp"

namespace {

using process_test::helper_command;
using support::process::run_to_completion;
using support::process::Stdio;

// Every byte value, in an order that shows lost or reordered chunks.
std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index) {
    // Since 7 is odd, index * 7 visits all 256 values in every 256 bytes; index / 4096 shifts the
    // pattern at each 4 KiB boundary, so index 0 gives 0 but index 4096 gives 1, and a lost or
    // repeated chunk changes the bytes.
    bytes[index] = static_cast<char>((index * 7 + index / 4096) % 256);
  }
  return bytes;
}

TEST(RunToCompletion, CollectsMegabytesOnBothStreamsWithoutDeadlock) {
  // 8 MiB per stream is far beyond a pipe's buffer: reading one stream to its end before the other
  // would leave the helper blocked writing the unread one.
  constexpr std::size_t bytes_per_stream = 8 * 1024 * 1024;
  auto output = run_to_completion(helper_command({"flood", std::to_string(bytes_per_stream)}));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 0);
  EXPECT_EQ(output->stdout_bytes, "ready\n" + std::string(bytes_per_stream, 'o'));
  EXPECT_EQ(output->stderr_bytes, std::string(bytes_per_stream, 'e'));
}

TEST(RunToCompletion, KeepsOnlyTheFirstBytesUpToEachLimitAndStillDrainsEverything) {
  // Far beyond a pipe's buffer: the helper gives up (exit 90) on a failed
  // write, and blocks for good on a pipe nobody reads.
  constexpr std::size_t flood = 3 * 1024 * 1024;
  const std::string all_out = "ready\n" + std::string(flood, 'o');
  const std::string all_err(flood, 'e');
  struct Case {
    const char* what;
    support::process::OutputLimits limits;
    std::size_t kept_out;
    std::size_t kept_err;
  };
  // A field left out of the designated initializer keeps its default, which the expectations show
  // keeps everything: "standard error dropped" keeps all of standard output.
  const Case cases[] = {
      {"standard output cut short", {.stdout_bytes = 4}, 4, flood},
      {"standard error dropped", {.stderr_bytes = 0}, all_out.size(), 0},
      {"both exactly at their limit", {.stdout_bytes = all_out.size(), .stderr_bytes = flood}, all_out.size(), flood},
      {"one byte short of all",
       {.stdout_bytes = all_out.size() - 1, .stderr_bytes = flood - 1},
       all_out.size() - 1,
       flood - 1},
      {"nothing kept at all", {.stdout_bytes = 0, .stderr_bytes = 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto output = run_to_completion(helper_command({"flood", std::to_string(flood)}), {}, c.limits);
    ASSERT_TRUE(output) << output.error();
    // A status of 0 means every write succeeded, so the runner kept reading and discarding past
    // each limit rather than closing the pipe.
    EXPECT_EQ(output->status, 0) << "the helper could not write all it had";
    EXPECT_TRUE(output->stdout_bytes == all_out.substr(0, c.kept_out)) << output->stdout_bytes.size() << " bytes kept";
    EXPECT_TRUE(output->stderr_bytes == all_err.substr(0, c.kept_err)) << output->stderr_bytes.size() << " bytes kept";
    // The cut flag is set only when bytes were dropped; a limit of exactly the stream's size keeps
    // everything and reports no cut.
    EXPECT_EQ(output->stdout_cut, c.kept_out < all_out.size());
    EXPECT_EQ(output->stderr_cut, c.kept_err < all_err.size());
  }
}

TEST(RunToCompletion, FeedsLargeInputWhileReadingTheOutput) {
  // 123 extra bytes keep the input from being a whole number of chunks, so a lost tail shows.
  const std::string input = patterned_bytes(6 * 1024 * 1024 + 123);
  auto output = run_to_completion(helper_command({"echo", "9"}), input);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 9);
  EXPECT_TRUE(output->stdout_bytes == input)
      << "echoed " << output->stdout_bytes.size() << " of " << input.size() << " bytes, or changed them";
  EXPECT_EQ(output->stderr_bytes, "");
}

TEST(RunToCompletion, ChildThatNeverReadsItsInputIsNotAnError) {
  // The helper exits without reading 4 MiB of input, so writing it must fail on the closed pipe;
  // that failure is expected not to make the whole run an error.
  auto output = run_to_completion(helper_command({"exit", "3"}), std::string(4 * 1024 * 1024, 'x'));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 3);
}

TEST(RunToCompletion, EmptyInputIsAnImmediateEndOfFile) {
  // With no input argument, the helper's standard input reaches end of file at once, so echo has
  // nothing to copy and ends.
  auto output = run_to_completion(helper_command({"echo", "0"}));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 0);
  EXPECT_EQ(output->stdout_bytes, "");
}

class RunToCompletionExitCode : public testing::TestWithParam<int> {};

TEST_P(RunToCompletionExitCode, IsTheStatus) {
  auto output = run_to_completion(helper_command({"exit", std::to_string(GetParam())}));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, GetParam());
}

// 255 is the highest code an exit can report.
INSTANTIATE_TEST_SUITE_P(Codes, RunToCompletionExitCode, testing::Values(0, 1, 42, 255));

TEST(RunToCompletion, TellsTheSignalThatEndedTheChildApartFromItsExitCode) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::optional<int> signal;
  };
  // An exit with 137 and a death by SIGKILL share status 137; only the signal field tells them
  // apart.
  const Case cases[] = {
      {{"raise", std::to_string(SIGTERM)}, 128 + SIGTERM, SIGTERM},
      {{"raise", std::to_string(SIGKILL)}, 128 + SIGKILL, SIGKILL},
      {{"exit", std::to_string(128 + SIGKILL)}, 128 + SIGKILL, std::nullopt},
      {{"exit", "3"}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    auto output = run_to_completion(helper_command(c.args));
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(output->signal, c.signal) << c.args[0] << " " << c.args[1];
  }
}

// The helper's "fds" lines, "FD TARGET", by descriptor number.
std::map<std::string, std::string> descriptor_targets(const std::string& lines) {
  std::map<std::string, std::string> targets;
  std::istringstream in(lines);
  std::string number;
  std::string target;
  while (in >> number >> target) targets[number] = target;
  return targets;
}

TEST(RunToCompletion, InputIsAPipeUnlessTheCommandAsksForDevNull) {
  struct Case {
    const char* what;
    Stdio asked;
    const char* input_prefix;
  };
  const Case cases[] = {
      {"inherit is piped", Stdio::inherit, "pipe:"},
      {"piped", Stdio::piped, "pipe:"},
      {"null", Stdio::null, "/dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto command = helper_command({"fds"});
    command.stdin_mode = c.asked;
    command.stdout_mode = Stdio::inherit;
    command.stderr_mode = Stdio::null;
    auto output = run_to_completion(command);
    ASSERT_TRUE(output) << output.error();
    const auto targets = descriptor_targets(output->stdout_bytes);
    // Exactly descriptors 0, 1 and 2: nothing else leaked into the child.
    ASSERT_EQ(targets.size(), 3u) << output->stdout_bytes;
    EXPECT_THAT(targets.at("0"), testing::StartsWith(c.input_prefix));
    // The output streams are collected whatever was asked for them.
    EXPECT_THAT(targets.at("1"), testing::StartsWith("pipe:"));
    EXPECT_THAT(targets.at("2"), testing::StartsWith("pipe:"));
  }
}

TEST(RunToCompletion, InputBytesForADevNullInputAreRefusedBeforeAnythingStarts) {
  auto command = helper_command({"exit", "0"});
  // A program that cannot start would fail with "No such file or directory", so getting the
  // /dev/null message shows the check comes before any start.
  command.program = "/no/such/program";
  command.stdin_mode = Stdio::null;
  auto output = run_to_completion(command, "input");
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "Input was given for a process that reads /dev/null.");
}

// run_to_completion on a thread of its own, so that a run that does not
// come back fails the test instead of holding it.
std::optional<support::Result<support::process::Output>> within_patience(
    std::function<support::Result<support::process::Output>()> run) {
  // Shared so the detached thread owns the promise too; if the run never returns, the thread keeps
  // it alive after this function has given up.
  auto told = std::make_shared<std::promise<support::Result<support::process::Output>>>();
  auto answer = told->get_future();
  std::thread([told, run = std::move(run)] { told->set_value(run()); }).detach();
  // On timeout the thread is left running and the caller gets no result.
  if (answer.wait_for(process_test::patience) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

TEST(RunToCompletion, ATimeLimitKillsAndReapsWhatHasNotEnded) {
  using support::process::ReadUntil;
  // 200 ms is long enough for the helper to start yet short against patience.
  constexpr std::chrono::milliseconds limit{200};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    ReadUntil until;
  };
  const Case cases[] = {
      {"a child that never ends, read to the pipes' close", {"sleep"}, ReadUntil::pipes_closed},
      {"a child that never ends, read to its exit", {"sleep"}, ReadUntil::child_exit},
      {"a child that closes its streams and runs on", {"close-outputs"}, ReadUntil::pipes_closed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto output = within_patience([&] { return run_to_completion(helper_command(c.args), {}, {}, c.until, limit); });
    ASSERT_TRUE(output) << "the run did not come back at its limit";
    ASSERT_TRUE(*output) << output->error();
    EXPECT_TRUE((*output)->timed_out);
    // The child ended by SIGKILL, so the status is 128 + 9.
    EXPECT_EQ((*output)->signal, SIGKILL);
    EXPECT_EQ((*output)->status, 128 + SIGKILL);
  }
}

TEST(RunToCompletion, ATimeLimitIsNotHeldUpByAGrandchildKeepingTheStreams) {
  // Long enough for the helper to start its keeper and end, which the
  // result shows; the keeper holds the streams for two minutes.
  constexpr std::chrono::seconds limit{5};
  auto output = within_patience([&] {
    return run_to_completion(helper_command({"keep-outputs"}), {}, {}, support::process::ReadUntil::pipes_closed,
                             limit);
  });
  ASSERT_TRUE(output) << "the run did not come back at its limit";
  ASSERT_TRUE(*output) << output->error();
  const auto& ended = **output;
  // The helper wrote its keeper's pid on standard output; killing it keeps it from outliving the
  // test.
  if (!ended.stdout_bytes.empty()) ::kill(std::stoi(ended.stdout_bytes), SIGKILL);
  EXPECT_TRUE(ended.timed_out);
  // The helper ended on its own, so the limit struck only the wait for the streams: timed out, yet
  // status 0 and no signal.
  EXPECT_EQ(ended.status, 0) << "the helper itself did not get to its end within " << limit.count() << " s";
  EXPECT_EQ(ended.signal, std::nullopt);
}

// The time limit ends the child alone: a process it started (in its process
// group, holding its streams) lives on, as the children of any killed
// program do, and holds up the answer no more than the limit.
TEST(RunToCompletion, ATimeLimitEndsTheChildAloneAndWhatItStartedLivesOn) {
  using support::process::ReadUntil;
  // Long enough for the helper to start its keeper and name it.
  constexpr std::chrono::seconds limit{5};
  // Both modes must return at the limit even though the keeper holds the streams open.
  for (const auto until : {ReadUntil::child_exit, ReadUntil::pipes_closed}) {
    SCOPED_TRACE(until == ReadUntil::child_exit ? "read to its exit" : "read to the pipes' close");
    auto output =
        within_patience([&] { return run_to_completion(helper_command({"keeper-and-sleep"}), {}, {}, until, limit); });
    ASSERT_TRUE(output) << "the run did not come back at its limit";
    ASSERT_TRUE(*output) << output->error();
    const auto& ended = **output;
    EXPECT_TRUE(ended.timed_out);
    EXPECT_EQ(ended.signal, SIGKILL);
    ASSERT_FALSE(ended.stdout_bytes.empty()) << "the helper named no keeper within " << limit.count() << " s";
    const int keeper = std::stoi(ended.stdout_bytes);
    // The keeper is expected still alive, showing the kill reached only the direct child.
    EXPECT_TRUE(test_support::running_unkilled(keeper)) << "the child's own child was ended at the time limit";
    if (test_support::process_running(keeper)) ::kill(keeper, SIGKILL);
  }
}

// Marks setup failures from the filter itself, so the test can skip where seccomp is refused.
constexpr std::string_view filter_refused = "no filter: ";

// pidfd_open refused (ENOSYS), as an older kernel or a sandbox refuses it.
support::Status refuse_exit_watch() {
  // Loads the call number; on pidfd_open the jump falls through to return ENOSYS, and otherwise it
  // skips one instruction to allow the call.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
  // A process without privilege may install a seccomp filter only after setting no_new_privs.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return support::fail(std::string(filter_refused) + support::os_error_text(errno));
  if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
    return support::fail(std::string(filter_refused) + support::os_error_text(errno));
  // The filter knows only this machine's numbering of the call.
  if (::syscall(SYS_pidfd_open, ::getpid(), 0) >= 0 || errno != ENOSYS)
    return support::fail(std::string(filter_refused) + "pidfd_open is still there");
  return support::ok();
}

// Where the system gives no exit watch (pidfd_open refused here; no
// descriptor to spare does the same), the child's end still ends the wait
// of a run read to its exit, though what it started keeps the streams open.
// The limit is only there so that a run waiting for the streams comes back.
TEST(RunToCompletion, WithoutAnExitWatchTheChildsEndStillEndsTheWait) {
  // run_confined takes the setup and the body; its result tells whether the setup refused, whether
  // the body passed, and carries the text.
  const auto run = test_support::run_confined(refuse_exit_watch, []() -> support::Status {
    TRY_ASSIGN(const auto output, run_to_completion(helper_command({"keep-outputs"}), {}, {},
                                                    support::process::ReadUntil::child_exit, process_test::patience));
    // The keeper the helper left holds the streams for two minutes.
    if (!output.stdout_bytes.empty()) ::kill(std::stoi(output.stdout_bytes), SIGKILL);
    // Timing out here would mean the run waited for the keeper's streams, not for the helper's
    // end.
    if (output.timed_out) return support::fail("the run waited for the streams' close, not for the child's end");
    if (output.status != 0) return support::fail("the helper exited with " + std::to_string(output.status));
    if (output.stdout_bytes.empty()) return support::fail("what the helper wrote before its end is lost");
    return support::ok();
  });
  // Some sandboxes refuse seccomp filters themselves.
  if (run.refused && run.text.starts_with(filter_refused)) GTEST_SKIP() << run.text;
  ASSERT_FALSE(run.refused) << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

TEST(RunToCompletion, ARunWithinItsTimeLimitEndsAsWithoutOne) {
  // The generous limit is never reached, so the result must match a run without one.
  auto output = run_to_completion(helper_command({"echo", "4"}), "within", {},
                                  support::process::ReadUntil::pipes_closed, process_test::patience);
  ASSERT_TRUE(output) << output.error();
  EXPECT_FALSE(output->timed_out);
  EXPECT_EQ(output->status, 4);
  EXPECT_EQ(output->stdout_bytes, "within");
}

TEST(RunToCompletion, MissingProgramIsAnError) {
  auto command = helper_command({});
  command.program = "/no/such/program";
  // The given input plays no part: the start fails and the errno text is the error.
  auto output = run_to_completion(command, "input");
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory");
}

}  // namespace
