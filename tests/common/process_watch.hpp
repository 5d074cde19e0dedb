#pragma once

// Whether a process, of this program or not, still runs: for tests that
// check a process ended with another one. A zombie counts as ended (it runs
// no more, and whoever reaps it may not be this program).

#include <chrono>
#include <initializer_list>
#include <vector>

namespace test_support {

bool process_running(int pid);

// Runs, and no SIGKILL waits for it: a process that has just been sent one
// may still show as running for a moment, but is as good as gone. For a
// test that a process lives on past the moment another one was killed,
// which can look at once, without waiting to see whether it dies.
bool running_unkilled(int pid);

// Polls until the process no longer runs; false when it still runs after
// `patience`.
bool ended_within(int pid, std::chrono::milliseconds patience = std::chrono::seconds(30));

// The processes a test started indirectly (a run's browser, a child that
// keeps its streams) and must not leave behind, however the test ends: each
// one still running gets SIGKILL at end_all() or when this goes, whichever
// comes first.
class LeftoverProcesses {
 public:
  LeftoverProcesses() = default;
  LeftoverProcesses(std::initializer_list<int> pids) : pids_(pids) {}
  LeftoverProcesses(const LeftoverProcesses&) = delete;
  LeftoverProcesses& operator=(const LeftoverProcesses&) = delete;
  ~LeftoverProcesses() { end_all(); }

  void add(int pid) { pids_.push_back(pid); }
  void end_all();

 private:
  std::vector<int> pids_;
};

}  // namespace test_support
