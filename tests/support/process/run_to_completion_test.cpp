#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/process_watch.hpp"
#include "helper_process.hpp"
#include "support/process/run.hpp"

namespace {

using process_test::helper_command;
using support::process::run_to_completion;
using support::process::Stdio;

// Every byte value, in an order that shows lost or reordered chunks.
std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index) {
    bytes[index] = static_cast<char>((index * 7 + index / 4096) % 256);
  }
  return bytes;
}

TEST(RunToCompletion, CollectsMegabytesOnBothStreamsWithoutDeadlock) {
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
    EXPECT_EQ(output->status, 0) << "the helper could not write all it had";
    EXPECT_TRUE(output->stdout_bytes == all_out.substr(0, c.kept_out)) << output->stdout_bytes.size() << " bytes kept";
    EXPECT_TRUE(output->stderr_bytes == all_err.substr(0, c.kept_err)) << output->stderr_bytes.size() << " bytes kept";
    EXPECT_EQ(output->stdout_cut, c.kept_out < all_out.size());
    EXPECT_EQ(output->stderr_cut, c.kept_err < all_err.size());
  }
}

TEST(RunToCompletion, FeedsLargeInputWhileReadingTheOutput) {
  const std::string input = patterned_bytes(6 * 1024 * 1024 + 123);
  auto output = run_to_completion(helper_command({"echo", "9"}), input);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 9);
  EXPECT_TRUE(output->stdout_bytes == input)
      << "echoed " << output->stdout_bytes.size() << " of " << input.size() << " bytes, or changed them";
  EXPECT_EQ(output->stderr_bytes, "");
}

TEST(RunToCompletion, ChildThatNeverReadsItsInputIsNotAnError) {
  auto output = run_to_completion(helper_command({"exit", "3"}), std::string(4 * 1024 * 1024, 'x'));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 3);
}

TEST(RunToCompletion, EmptyInputIsAnImmediateEndOfFile) {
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

INSTANTIATE_TEST_SUITE_P(Codes, RunToCompletionExitCode, testing::Values(0, 1, 42, 255));

TEST(RunToCompletion, TellsTheSignalThatEndedTheChildApartFromItsExitCode) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::optional<int> signal;
  };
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
    ASSERT_EQ(targets.size(), 3u) << output->stdout_bytes;
    EXPECT_THAT(targets.at("0"), testing::StartsWith(c.input_prefix));
    // The output streams are collected whatever was asked for them.
    EXPECT_THAT(targets.at("1"), testing::StartsWith("pipe:"));
    EXPECT_THAT(targets.at("2"), testing::StartsWith("pipe:"));
  }
}

TEST(RunToCompletion, InputBytesForADevNullInputAreRefusedBeforeAnythingStarts) {
  auto command = helper_command({"exit", "0"});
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
  auto told = std::make_shared<std::promise<support::Result<support::process::Output>>>();
  auto answer = told->get_future();
  std::thread([told, run = std::move(run)] { told->set_value(run()); }).detach();
  if (answer.wait_for(process_test::patience) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

TEST(RunToCompletion, ATimeLimitKillsAndReapsWhatHasNotEnded) {
  using support::process::ReadUntil;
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
  if (!ended.stdout_bytes.empty()) ::kill(std::stoi(ended.stdout_bytes), SIGKILL);
  EXPECT_TRUE(ended.timed_out);
  EXPECT_EQ(ended.status, 0) << "the helper itself did not get to its end within " << limit.count() << " s";
  EXPECT_EQ(ended.signal, std::nullopt);
}

TEST(RunToCompletion, ATimeLimitEndsTheChildsProcessGroupWithIt) {
  // Long enough for the helper to start its keeper and name it.
  constexpr std::chrono::seconds limit{5};
  auto output = within_patience([&] {
    return run_to_completion(helper_command({"keeper-and-sleep"}), {}, {}, support::process::ReadUntil::child_exit,
                             limit);
  });
  ASSERT_TRUE(output) << "the run did not come back at its limit";
  ASSERT_TRUE(*output) << output->error();
  const auto& ended = **output;
  EXPECT_TRUE(ended.timed_out);
  ASSERT_FALSE(ended.stdout_bytes.empty()) << "the helper named no keeper within " << limit.count() << " s";
  const int keeper = std::stoi(ended.stdout_bytes);
  EXPECT_TRUE(test_support::ended_within(keeper)) << "the child's own child outlived the time limit";
  if (test_support::process_running(keeper)) ::kill(keeper, SIGKILL);
}

TEST(RunToCompletion, ARunWithinItsTimeLimitEndsAsWithoutOne) {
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
  auto output = run_to_completion(command, "input");
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory");
}

}  // namespace
