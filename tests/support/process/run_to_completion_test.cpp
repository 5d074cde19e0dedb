#include "support/process/run.hpp"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <string>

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
