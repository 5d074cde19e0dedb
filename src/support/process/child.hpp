#pragma once

// A started child process. Every member function may be called from any
// thread, also while other threads read or write the pipes taken out of it.
//
// Children are reaped with waitpid on their own process id, so this program
// must not set SIGCHLD to SIG_IGN (the system would then reap them itself
// and try_wait and wait would fail with "No child processes").

#include <memory>
#include <optional>

#include "support/process/command.hpp"
#include "support/process/pipe.hpp"
#include "support/result.hpp"

namespace support::process {

class ChildSet;

class Child {
 public:
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Closes the pipes still held here but never kills the child: it may keep
  // running. One not yet reaped is reaped by a background thread when it
  // ends, so it does not stay a zombie.
  ~Child();

  // Each pipe of a Stdio::piped stream moves out once; absent afterwards and
  // for streams that were not piped.
  std::optional<WritePipe> take_stdin();
  std::optional<ReadPipe> take_stdout();
  std::optional<ReadPipe> take_stderr();

  int pid() const noexcept { return pid_; }

  // Exit statuses: the exit code when the child exited, 128 + the signal
  // number when a signal ended it (as shells report it: SIGKILL gives 137).

  // Never blocks. The exit status once the child has ended (it is reaped
  // then), none while it runs. Asking again gives the same status.
  Result<std::optional<int>> try_wait();

  // BLOCKING until the child ends; reaps it and gives its exit status.
  // try_wait and kill from other threads do not wait for this to return.
  Result<int> wait();

  // The signal that ended the child, once try_wait or wait has seen its end;
  // none while it runs or when it exited, whatever its code (an exit code of
  // 137 is no SIGKILL).
  std::optional<int> ending_signal() const;

  // Sends SIGKILL to the child alone: what it started lives on, in its
  // process group or elsewhere. Ok when the child has already ended: once
  // try_wait or wait have seen the end, its process id is never signalled
  // again (it may belong to another process by then). Follow with wait() to
  // reap it.
  Status kill();

 private:
  friend Result<Child> spawn(const Command& command);
  friend class ChildSet;
  struct State;

  static Status kill_of(State& state);
  // Puts the child into `set`; ended at once when the set has ended already.
  void join(std::shared_ptr<ChildSet> set);

  Child(int pid, std::optional<WritePipe> stdin_pipe, std::optional<ReadPipe> stdout_pipe,
        std::optional<ReadPipe> stderr_pipe);

  int pid_ = -1;
  std::unique_ptr<State> state_;
};

}  // namespace support::process
