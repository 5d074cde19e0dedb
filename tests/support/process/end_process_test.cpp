#include "support/process/end_process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Set in the forked child by the atexit handler; the handler writes it
// where the parent reads, so a run of exit's handlers shows up.
int handler_pipe = -1;

void atexit_handler() {
  const char ran = '!';
  (void)::write(handler_pipe, &ran, 1);
}

// The child writes buffered standard output, registers the handler and
// ends through end_process_now. The parent reads what both wrote.
TEST(EndProcessNow, EndsWithTheCodeAfterFlushingStdioAndRunsNoExitHandler) {
  std::array<int, 2> output{};
  ASSERT_EQ(::pipe(output.data()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(output[0]);
    ::dup2(output[1], STDOUT_FILENO);
    handler_pipe = output[1];
    // A pipe makes standard output fully buffered: the text stays in the
    // buffer until something flushes it.
    std::fputs("buffered", stdout);
    std::atexit(atexit_handler);
    support::process::end_process_now(7);
  }
  ::close(output[1]);
  std::string written;
  std::array<char, 64> chunk{};
  ssize_t got;
  while ((got = ::read(output[0], chunk.data(), chunk.size())) > 0) written.append(chunk.data(), got);
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(written, "buffered") << "'!' is the exit handler's mark";
}

}  // namespace
