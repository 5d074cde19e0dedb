#pragma once

// A child process started as the leader of a process group of its own, so
// that it and everything it starts (WebKit's web and network processes, a
// window manager's helpers) can be ended together.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace e2e {

struct Launch {
  std::filesystem::path program;         // absolute
  std::vector<std::string> args;         // after argument zero
  std::vector<std::string> environment;  // the whole environment, "NAME=value"
  bool pipe_stdin = false;
  bool pipe_stdout = false;                          // otherwise /dev/null
  std::optional<std::filesystem::path> stderr_file;  // otherwise /dev/null
  // Descriptors of this process handed to the child under another number.
  std::vector<std::pair<int, int>> handed_over;  // {ours, the child's}
  // Standard descriptors (0, 1, 2) the child starts without, whatever the
  // settings above say of them.
  std::vector<int> closed = {};
};

class ProcessGroup {
 public:
  static support::Result<ProcessGroup> start(const Launch& launch);

  ProcessGroup(ProcessGroup&& other) noexcept;
  ProcessGroup& operator=(ProcessGroup&& other) noexcept;
  ProcessGroup(const ProcessGroup&) = delete;
  ProcessGroup& operator=(const ProcessGroup&) = delete;
  // Ends the whole group (SIGKILL) and reaps the leader.
  ~ProcessGroup();

  int pid() const { return pid_; }
  int stdout_fd() const { return stdout_fd_; }

  support::Status write(std::string_view bytes);
  void close_stdin();

  // The leader's exit status (the exit code, or 128 + the signal), or none
  // when it is still running after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

  // SIGTERM to the group, then SIGKILL after `grace`; reaps the leader.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

 private:
  ProcessGroup(int pid, int stdin_fd, int stdout_fd) : pid_(pid), stdin_fd_(stdin_fd), stdout_fd_(stdout_fd) {}
  void release();

  int pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::optional<int> status_;
};

// The program's absolute path from PATH, or an error naming it.
support::Result<std::filesystem::path> find_program(const std::string& name);

}  // namespace e2e
