#pragma once

// Sessions around real runtime processes for the tests of this folder: a
// /bin/sh script stands in for the runtime, with all three standard streams
// piped to the session as the real runtime has them.

#include <filesystem>
#include <string>

#include "common/eventually.hpp"
#include "common/process_watch.hpp"
#include "project_sessions/local_session.hpp"

namespace project_sessions_test {

// Scripts for the runtime. "$1" is the marker path passed to session_running.
// Ends by itself as soon as its standard input closes.
inline constexpr const char* ends_at_end_of_input = "cat >/dev/null; touch \"$1\"";
// Ends about a second after its standard input closes.
inline constexpr const char* ends_a_second_after_end_of_input = "cat >/dev/null; sleep 1; touch \"$1\"";
// Marks the end of its standard input, then runs on for a minute.
inline constexpr const char* outlives_end_of_input = "cat >/dev/null; touch \"$1\"; exec sleep 60";
// Pays no attention to its standard input and runs for a minute.
inline constexpr const char* ignores_its_input = "exec sleep 60";

// A session whose runtime runs `script` with `marker` as "$1", and whose
// workspace is a fresh folder from WorkspaceFolder::create(). Throws (and so
// fails the test) when either cannot be made.
project_sessions::LocalSession session_running(const std::string& script, const std::filesystem::path& marker,
                                               const framework::Label& editor = "editor-1");

// For runtimes whose Child handle is gone and so cannot be asked.
using test_support::eventually;
using test_support::process_running;

// Kills the runtime when the test ends, however it ends, so that no test
// leaves one running; then reaps it.
class KillAtEnd {
 public:
  explicit KillAtEnd(support::process::Child& runtime) : runtime_(runtime) {}
  KillAtEnd(const KillAtEnd&) = delete;
  KillAtEnd& operator=(const KillAtEnd&) = delete;
  ~KillAtEnd() {
    (void)runtime_.kill();
    (void)runtime_.wait();
  }

 private:
  support::process::Child& runtime_;
};

// For a runtime whose Child is gone: sends SIGKILL to it if it still runs,
// so that no test leaves one behind. The thread its Child left reaps it.
void kill_if_running(int pid);

// kill_if_running when the test ends, however it ends.
class KillPidAtEnd {
 public:
  explicit KillPidAtEnd(int pid) : pid_(pid) {}
  KillPidAtEnd(const KillPidAtEnd&) = delete;
  KillPidAtEnd& operator=(const KillPidAtEnd&) = delete;
  ~KillPidAtEnd() { kill_if_running(pid_); }

 private:
  int pid_;
};

}  // namespace project_sessions_test
