/*
 * Tests spawn and run_to_completion by starting the helper program in a named mode and checking
 * what it prints back: its arguments as JSON, chosen environment variables, its working directory,
 * its open descriptors, its ids and its signal masks. Most cases are parameterised by
 * SpawnEitherWay, so each runs once with die_with_starting_thread false and once true. Start
 * failures form a grid of broken commands times both ways, each checking the exact error text and
 * that no descriptor is left behind. Tests that change process-wide state, such as environment
 * variables, signal actions or the signal mask, put it back before they end.
 */
#include "support/process/spawn.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/temp_dir.hpp"
#include "helper_process.hpp"
#include "support/process/run.hpp"
#include "support/process/write_signals.hpp"

namespace {

using process_test::helper_command;
using support::process::Command;
using support::process::run_to_completion;
using support::process::spawn;
using support::process::Stdio;

// Maps the first word of each line to the text after the first space or tab. A line with no
// separator maps to "", and a repeated key keeps its last value. For example, "1 pipe:[7]" gives
// "1" -> "pipe:[7]". Only one separator character is dropped, so "a  b" maps "a" to " b".
std::map<std::string, std::string> lines_as_map(const std::string& text) {
  std::map<std::string, std::string> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find_first_of(" \t");
    entries[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return entries;
}

// Every property of a start holds both ways: on its own, and tied to the
// starting thread.
class SpawnEitherWay : public testing::TestWithParam<bool> {
 protected:
  // Copies the test parameter into the tie, so each TEST_P below runs untied (false) and tied
  // (true).
  static Command command_for(std::vector<std::string> args) {
    Command command = helper_command(std::move(args));
    command.die_with_starting_thread = GetParam();
    return command;
  }
};

std::string way_name(bool tied) { return tied ? "Tied" : "Untied"; }

// testing::Bool yields false and then true, so the test names end in Untied or Tied.
INSTANTIATE_TEST_SUITE_P(Ways, SpawnEitherWay, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& way) { return way_name(way.param); });

TEST_P(SpawnEitherWay, PassesEveryArgumentVerbatimWithoutAShell) {
  // Each string holds something a shell would split, expand, unquote or run, and the empty string
  // must survive as its own argument. The helper must echo every one unchanged and in order.
  const std::vector<std::string> arguments = {
      "plain",
      "",
      "two words",
      "  leading and trailing  ",
      "\"double quoted\"",
      "'single quoted'",
      "back\\slash\\",
      "$HOME",
      "*",
      "; echo injected",
      "`whoami` $(id)",
      "line\nbreak\ttab",
      "--flag=value",
      "Ünïcødé ✓ 漢字",
  };
  // The helper mode "args" goes first, and the arguments under test follow it. The helper is
  // expected to print only those arguments, as a JSON array of strings.
  auto output = run_to_completion(command_for([&] {
    std::vector<std::string> with_mode = {"args"};
    with_mode.insert(with_mode.end(), arguments.begin(), arguments.end());
    return with_mode;
  }()));
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 0);
  EXPECT_EQ(nlohmann::json::parse(output->stdout_bytes).get<std::vector<std::string>>(), arguments);
}

TEST_P(SpawnEitherWay, AddsAndReplacesEnvironmentVariablesAndInheritsTheRest) {
  // The values are set in this process before the run, so the child can only see them by
  // inheriting them. They are unset before the assertions, so an early return cannot leave them
  // set.
  ASSERT_EQ(::setenv("VANTO_PROCESS_TEST_INHERITED", "from parent", 1), 0);
  ASSERT_EQ(::setenv("VANTO_PROCESS_TEST_REPLACED", "old value", 1), 0);
  Command command = command_for({"env", "VANTO_PROCESS_TEST_INHERITED", "VANTO_PROCESS_TEST_REPLACED",
                                 "VANTO_PROCESS_TEST_ADDED", "VANTO_PROCESS_TEST_TWICE"});
  // TWICE is listed twice; the expectation below requires that the later entry wins and that the
  // child sees a single value.
  command.extra_env = {{"VANTO_PROCESS_TEST_REPLACED", "new value"},
                       {"VANTO_PROCESS_TEST_ADDED", "with spaces, \"quotes\" and = sign"},
                       {"VANTO_PROCESS_TEST_TWICE", "first"},
                       {"VANTO_PROCESS_TEST_TWICE", "second"}};
  auto output = run_to_completion(command);
  ::unsetenv("VANTO_PROCESS_TEST_INHERITED");
  ::unsetenv("VANTO_PROCESS_TEST_REPLACED");
  ASSERT_TRUE(output) << output.error();

  using Values = std::vector<std::string>;
  // The helper reports each requested name as an array of values. A name set twice would therefore
  // show up as two entries rather than being silently overwritten.
  const auto found = nlohmann::json::parse(output->stdout_bytes);
  EXPECT_EQ(found["VANTO_PROCESS_TEST_INHERITED"].get<Values>(), Values{"from parent"});
  EXPECT_EQ(found["VANTO_PROCESS_TEST_REPLACED"].get<Values>(), Values{"new value"});
  EXPECT_EQ(found["VANTO_PROCESS_TEST_ADDED"].get<Values>(), Values{"with spaces, \"quotes\" and = sign"});
  EXPECT_EQ(found["VANTO_PROCESS_TEST_TWICE"].get<Values>(), Values{"second"});
}

TEST_P(SpawnEitherWay, RunsInTheGivenWorkingDirectory) {
  test_support::TempDir folder;
  Command command = command_for({"pwd"});
  command.working_directory = folder.path();
  auto output = run_to_completion(command);
  ASSERT_TRUE(output) << output.error();
  // The expected text is the canonical path, with links resolved, followed by the newline the
  // helper prints after it.
  EXPECT_EQ(output->stdout_bytes, std::filesystem::canonical(folder.path()).string() + "\n");
}

TEST_P(SpawnEitherWay, RelativeProgramPathIsTakenFromThisProgramsDirectoryNotTheWorkingDirectory) {
  test_support::TempDir folder;
  const std::filesystem::path helper = VANTO_PROCESS_CHILD_HELPER;
  Command command = command_for({"exit", "4"});
  // std::filesystem::relative works from this process's current directory. The child's working
  // directory is then set to an unrelated folder, so exit status 4 proves the program path was
  // resolved from the starting side, not after the change of directory.
  command.program = std::filesystem::relative(helper);
  ASSERT_TRUE(command.program.is_relative());
  command.working_directory = folder.path();
  auto output = run_to_completion(command);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 4);
}

// One start-failure case: the name shown by gtest, a change that breaks the helper command (it may
// use a fresh temp folder), and the exact error text spawn must return.
struct StartFailure {
  const char* name;
  std::function<void(Command&, const std::filesystem::path& folder)> break_command;
  std::string error;
};

// gtest calls this to print the parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const StartFailure& failure, std::ostream* out) { *out << failure.name; }

class SpawnFailure : public testing::TestWithParam<std::tuple<StartFailure, bool>> {};

// Counts the entries of /proc/self/fd. The iterator's own descriptor is open during every count,
// so a before-and-after comparison still balances.
std::size_t open_descriptor_count() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST_P(SpawnFailure, IsReportedWhenStartingWithTheSystemsTextAndLeaksNoPipe) {
  test_support::TempDir folder;
  const auto& [failure, tied] = GetParam();
  Command command = helper_command({"exit", "0"});
  // Piping both stdin and stdout means a failed start would have pipes to clean up, which is
  // exactly what the descriptor count checks.
  command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::piped;
  command.die_with_starting_thread = tied;
  failure.break_command(command, folder.path());
  // The count is taken after break_command, whose file stream is already closed, and right before
  // spawn, so only spawn can change it.
  const std::size_t descriptors_before = open_descriptor_count();
  auto child = spawn(command);
  EXPECT_EQ(open_descriptor_count(), descriptors_before);
  // The streamed pid is only evaluated when the assertion fails, that is, when child actually
  // holds a process.
  ASSERT_FALSE(child) << "started pid " << child->pid();
  EXPECT_EQ(child.error(), failure.error);
}

// Combine pairs all 8 failures with both ways, making 16 cases. Failures of the program or the
// working directory expect the system's errno text; a bad argument or environment name expects
// spawn's own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnFailure,
    testing::Combine(
        testing::Values(
            StartFailure{"MissingProgram",
                         [](Command& command, const auto& folder) { command.program = folder / "no-such-program"; },
                         "No such file or directory"},
            StartFailure{"ProgramInMissingFolder",
                         [](Command& command, const auto&) { command.program = "/no/such/folder/program"; },
                         "No such file or directory"},
            StartFailure{"ProgramWithoutExecutePermission",
                         [](Command& command, const auto& folder) {
                           command.program = folder / "not-executable";
                           // The temporary stream closes at the end of this statement. It leaves a
                           // script created with ordinary file permissions and no execute bit.
                           std::ofstream(command.program) << "#!/bin/sh\nexit 0\n";
                         },
                         "Permission denied"},
            StartFailure{"ProgramIsAFolder", [](Command& command, const auto& folder) { command.program = folder; },
                         "Permission denied"},
            StartFailure{"MissingWorkingDirectory",
                         [](Command& command, const auto& folder) { command.working_directory = folder / "gone"; },
                         "No such file or directory"},
            StartFailure{"NulInArgument",
                         [](Command& command, const auto&) { command.args.push_back(std::string("a\0b", 3)); },
                         "A process argument contains a NUL character."},
            StartFailure{"EnvironmentNameWithEqualsSign",
                         [](Command& command, const auto&) { command.extra_env.emplace_back("A=B", "c"); },
                         "\"A=B\" is not a valid environment variable name."},
            StartFailure{"EmptyEnvironmentName",
                         [](Command& command, const auto&) { command.extra_env.emplace_back("", "c"); },
                         "\"\" is not a valid environment variable name."}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<StartFailure, bool>>& case_info) {
      // Builds names such as "MissingProgramTied".
      return std::string(std::get<0>(case_info.param).name) + way_name(std::get<1>(case_info.param));
    });

// The stray descriptor below is inherited by any child that is not given a closed set. The
// helper's "fds" mode lists what the child has open, and it must list only 0, 1 and 2.
TEST_P(SpawnEitherWay, ChildGetsOnlyItsThreeStandardStreams) {
  // Opened without close-on-exec, as a careless library would.
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  auto output = run_to_completion(command_for({"fds"}));
  ::close(stray);
  ASSERT_TRUE(output) << output.error();
  const auto descriptors = lines_as_map(output->stdout_bytes);
  std::vector<std::string> numbers;
  // Map keys come out in sorted order, so the list compares as a sorted set of descriptor numbers.
  for (const auto& [number, target] : descriptors) numbers.push_back(number);
  EXPECT_THAT(numbers, testing::ElementsAre("0", "1", "2")) << output->stdout_bytes;
}

// Returns the link target of one of this process's own descriptors, for example "/dev/pts/0" or
// "pipe:[1234]".
std::string target_of_own(int fd) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

TEST_P(SpawnEitherWay, ConnectsEachStreamAsAsked) {
  Command command = command_for({"fds"});
  command.stdin_mode = Stdio::null;
  command.stdout_mode = Stdio::piped;
  command.stderr_mode = Stdio::inherit;
  auto child = spawn(command);
  ASSERT_TRUE(child) << child.error();
  // take_* yields a stream only for Stdio::piped. Here that is stdout alone, and it yields it
  // once.
  EXPECT_FALSE(child->take_stdin());
  EXPECT_FALSE(child->take_stderr());
  auto out = child->take_stdout();
  ASSERT_TRUE(out);
  EXPECT_FALSE(child->take_stdout()) << "a pipe moves out only once";
  // Stdout is drained before wait, so the child cannot stall on a full pipe while this thread
  // waits for it.
  const auto descriptors = lines_as_map(process_test::read_to_end(*out));
  EXPECT_EQ(child->wait(), 0);

  EXPECT_EQ(descriptors.at("0"), "/dev/null");
  EXPECT_THAT(descriptors.at("1"), testing::StartsWith("pipe:"));
  // An inherited stderr must point at the same target as this process's stderr.
  EXPECT_EQ(descriptors.at("2"), target_of_own(STDERR_FILENO));
}

// pid, process group and session, as the helper's "ids" prints them.
std::vector<long> ids_of(const std::string& text) {
  std::istringstream fields(text);
  // Reads whitespace-separated numbers until the first token that is not a number. The test that
  // uses it checks that exactly three were read.
  std::vector<long> ids(std::istream_iterator<long>(fields), {});
  return ids;
}

// A terminal's Ctrl+C reaches its foreground process group: this program's,
// which ends its children in its own way, and not theirs.
TEST_P(SpawnEitherWay, ChildLeadsAProcessGroupOfItsOwnInThisSession) {
  auto output = run_to_completion(command_for({"ids"}));
  ASSERT_TRUE(output) << output.error();
  const auto ids = ids_of(output->stdout_bytes);
  ASSERT_EQ(ids.size(), 3u) << output->stdout_bytes;
  // A process group id equal to the pid means the child leads its own group.
  EXPECT_EQ(ids[1], ids[0]) << "the child does not lead its process group";
  EXPECT_EQ(ids[2], ::getsid(0)) << "the child left this program's session";
}

TEST(Spawn, AChildOfASessionOfItsOwnLeadsIt) {
  Command command = helper_command({"ids"});
  command.own_session = true;
  auto output = run_to_completion(command);
  ASSERT_TRUE(output) << output.error();
  const auto ids = ids_of(output->stdout_bytes);
  // With own_session set, the pid, the process group id and the session id must all be the same
  // number.
  EXPECT_EQ(ids, (std::vector<long>{ids.at(0), ids.at(0), ids.at(0)})) << output->stdout_bytes;
}

// /proc status masks keep signal n in bit n-1. For example, SIGPIPE (13) is bit 12, which is
// 0x1000.
std::uint64_t signal_bit(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

// Restores this program's SIGPIPE and SIGXFSZ actions and this thread's
// signal mask.
class SignalStateGuard {
 public:
  // Saves both signal actions and this thread's mask; the destructor writes them back when the
  // scope ends, including an early return from an assertion.
  SignalStateGuard() {
    sigaction(SIGPIPE, nullptr, &sigpipe_action_);
    sigaction(SIGXFSZ, nullptr, &sigxfsz_action_);
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
  }
  ~SignalStateGuard() {
    sigaction(SIGPIPE, &sigpipe_action_, nullptr);
    sigaction(SIGXFSZ, &sigxfsz_action_, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }
  // A copy would restore the same state twice, so copying is disabled.
  SignalStateGuard(const SignalStateGuard&) = delete;
  SignalStateGuard& operator=(const SignalStateGuard&) = delete;

 private:
  struct sigaction sigpipe_action_ {};
  struct sigaction sigxfsz_action_ {};
  sigset_t mask_{};
};

std::uint64_t ignored_signals_of_this_process() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The text after "SigIgn:" starts with whitespace, which stoull skips before reading the hex
    // mask. The function returns 0 if the line is absent.
    if (line.starts_with("SigIgn:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

// The shell ignores both signals a failed write raises, as main does; its
// children get their default action back.
TEST_P(SpawnEitherWay, ChildStartsWithTheWriteSignalsAtTheirDefaultAndNoBlockedSignals) {
  SignalStateGuard restore;
  // The test process now ignores both write signals, and the next assertion confirms it through
  // /proc.
  support::process::ignore_write_signals();
  const std::uint64_t write_signals = signal_bit(SIGPIPE) | signal_bit(SIGXFSZ);
  ASSERT_EQ(ignored_signals_of_this_process() & write_signals, write_signals);
  sigset_t blocked;
  sigemptyset(&blocked);
  // SIGUSR1 is blocked on this thread, which is the thread that starts the child. The child must
  // still report an empty blocked mask.
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, nullptr), 0);

  auto output = run_to_completion(command_for({"signals"}));
  ASSERT_TRUE(output) << output.error();
  const auto masks = lines_as_map(output->stdout_bytes);
  ASSERT_TRUE(masks.contains("SigBlk:") && masks.contains("SigIgn:")) << output->stdout_bytes;
  EXPECT_EQ(std::stoull(masks.at("SigBlk:"), nullptr, 16), 0u);
  // Other ignored signals may carry over; only the two write signals must be back at their default
  // action.
  EXPECT_EQ(std::stoull(masks.at("SigIgn:"), nullptr, 16) & write_signals, 0u);
}

}  // namespace
