// Runs that keep only the first bytes of standard output: what is kept, that
// the rest and standard error are drained so the child can finish, and how
// the child's input and end are handled.

#include "project_sessions/capped_run.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using project_sessions::run_keeping_stdout;
using support::process::Command;
using support::process::Stdio;

constexpr std::size_t mebibyte = 1024 * 1024;

Command shell_script(const std::string& script, Stdio input = Stdio::null) {
  Command command;
  command.program = "/bin/sh";
  command.args = {"-c", script};
  command.stdin_mode = input;
  return command;
}

TEST(CappedRun, KeepsTheFirstBytesOfStandardOutputAndDrainsTheRest) {
  struct Case {
    const char* what;
    std::string script;
    std::size_t keep;
    std::string kept;
    bool cut;
    int status;
    Stdio input = Stdio::null;
  };
  const Case cases[] = {
      {"under the limit", "printf abc", 8, "abc", false, 0},
      {"exactly the limit", "printf abcdefgh", 8, "abcdefgh", false, 0},
      {"one byte over", "printf abcdefghi", 8, "abcdefgh", true, 0},
      {"nothing kept at all", "printf a", 0, "", true, 0},
      {"standard error is never kept", "printf out; printf err >&2", 8, "out", false, 0},
      // Far beyond a pipe's buffer on both streams, standard error first: a
      // reader that served one pipe at a time would leave the child blocked.
      {"megabytes on both streams",
       "head -c 3145728 /dev/zero | tr '\\0' e >&2; head -c 3145728 /dev/zero | tr '\\0' o", mebibyte,
       std::string(mebibyte, 'o'), true, 0},
      {"the exit code", "printf x; exit 7", 8, "x", false, 7},
      {"a signal's end", "kill -9 $$", 8, "", false, 137},
      {"a piped input reads end of file at once", "cat; printf done", 8, "done", false, 0, Stdio::piped},
      {"a /dev/null input", "readlink /proc/self/fd/0", 64, "/dev/null\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto output = run_keeping_stdout(shell_script(c.script, c.input), c.keep);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->stdout_bytes.size(), c.kept.size());
    EXPECT_TRUE(output->stdout_bytes == c.kept) << output->stdout_bytes.substr(0, 200);
    EXPECT_EQ(output->stdout_cut, c.cut);
    EXPECT_EQ(output->status, c.status);
  }
}

TEST(CappedRun, AProgramThatCannotStartGivesTheSystemsText) {
  Command command = shell_script("true");
  command.program = "/no/such/runtime";
  auto output = run_keeping_stdout(command, 8);
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory");
}

}  // namespace
