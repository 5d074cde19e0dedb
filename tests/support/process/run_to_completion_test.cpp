#include "support/process/run.hpp"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <signal.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "helper_process.hpp"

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
      {"one byte short of all", {.stdout_bytes = all_out.size() - 1, .stderr_bytes = flood - 1}, all_out.size() - 1,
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
  EXPECT_TRUE(output->stdout_bytes == input) << "echoed " << output->stdout_bytes.size() << " of "
                                             << input.size() << " bytes, or changed them";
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

TEST(RunToCompletion, MissingProgramIsAnError) {
  auto command = helper_command({});
  command.program = "/no/such/program";
  auto output = run_to_completion(command, "input");
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory");
}

}  // namespace
