#pragma once

// Starting the test helper program and reading what it says.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process/child.hpp"
#include "support/process/command.hpp"
#include "support/process/pipe.hpp"
#include "support/result.hpp"

namespace process_test {

using namespace std::chrono_literals;

// Long enough for a loaded machine running sanitizer builds.
inline constexpr auto patience = 30s;

// Answers of Child::try_wait, to compare with.
using TryWaitAnswer = support::Result<std::optional<int>>;
inline const TryWaitAnswer still_running{std::optional<int>()};
inline TryWaitAnswer ended_with(int status) { return std::optional<int>(status); }

inline support::process::Command helper_command(std::vector<std::string> args) {
  support::process::Command command;
  command.program = VANTO_PROCESS_CHILD_HELPER;
  command.args = std::move(args);
  return command;
}

inline support::process::Command piped_helper_command(std::vector<std::string> args) {
  support::process::Command command = helper_command(std::move(args));
  command.stdin_mode = support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  return command;
}

inline std::string read_to_end(support::process::ReadPipe& pipe) {
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    auto count = pipe.read(buffer);
    if (!count) {
      ADD_FAILURE() << "read failed: " << count.error();
      return bytes;
    }
    if (*count == 0) return bytes;
    bytes.append(buffer.data(), *count);
  }
}

// Without the newline; reads byte by byte so nothing after it is consumed.
inline std::string read_line(support::process::ReadPipe& pipe) {
  std::string line;
  char byte = 0;
  while (true) {
    auto count = pipe.read({&byte, 1});
    if (!count || *count == 0 || byte == '\n') return line;
    line += byte;
  }
}

// Polls try_wait until the child has ended; none if it has not within patience.
inline std::optional<int> exit_status_when_ended(support::process::Child& child) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    auto status = child.try_wait();
    if (!status) {
      ADD_FAILURE() << "try_wait failed: " << status.error();
      return std::nullopt;
    }
    if (*status) return *status;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

enum class ProcessState { running, ended_not_reaped, reaped, error };

// Looks at a child of this program without reaping it.
inline ProcessState state_of(int pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1) {
    return errno == ECHILD ? ProcessState::reaped : ProcessState::error;
  }
  return info.si_pid == 0 ? ProcessState::running : ProcessState::ended_not_reaped;
}

inline bool reaped_within_patience(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (state_of(pid) == ProcessState::reaped) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

}  // namespace process_test
