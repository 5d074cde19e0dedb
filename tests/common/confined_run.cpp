/*
 * Forks a child that runs confine, then check, and reports through two channels: error text
 * written to a pipe, and the outcome as its exit status (0 passed, 1 failed, 3 refused). The
 * parent reads the pipe until end of file, reaps the child, and maps the status onto ConfinedRun.
 * The parent's own process is never confined, because only the child calls confine.
 */
#include "common/confined_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/os_error.hpp"

namespace test_support {

namespace {

constexpr int passed_status = 0;
constexpr int failed_status = 1;
constexpr int refused_status = 3;

// Continues after partial writes and retries on EINTR; any other error or a zero-byte write stops
// it silently, losing the rest of the text.
void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// The child's side: never returns, and leaves through _exit so that nothing
// of the test process (its gtest state, its streams) runs a second time.
[[noreturn]] void run_child(int report, const std::function<support::Status()>& confine,
                            const std::function<support::Status()>& check) {
  if (auto confined = confine(); !confined) {
    write_all(report, confined.error());
    ::_exit(refused_status);
  }
  auto checked = check();
  if (!checked) write_all(report, checked.error());
  ::_exit(checked ? passed_status : failed_status);
}

}  // namespace

ConfinedRun run_confined(const std::function<support::Status()>& confine,
                         const std::function<support::Status()>& check) {
  int pipe_ends[2];
  // With O_CLOEXEC, programs the check may exec do not inherit the pipe, so the parent's read is
  // not kept waiting by them.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return {.text = "pipe: " + support::os_error_text(errno)};
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {.text = "fork: " + support::os_error_text(error)};
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    run_child(pipe_ends[1], confine, check);
  }
  ::close(pipe_ends[1]);
  ConfinedRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End of file arrives once the child's write end closes at its _exit.
    if (got <= 0) break;
    run.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  // Retries only on EINTR; the loop body is empty by design.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == refused_status) {
    run.refused = true;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == passed_status) {
    run.passed = true;
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != failed_status) {
    run.text += "the child ended with status " + std::to_string(status);
  }
  return run;
}

}  // namespace test_support
