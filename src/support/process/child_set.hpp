#pragma once

// Children ended together by whoever ends the program: runs of another
// program that are started tied to the thread that waits for them
// (command.hpp), which the program's exit ends at once instead of leaving
// them to the tie as the process goes, so that each waiting thread gets its
// answer and ends. end_all ends each run itself and nothing else: what a run
// started (a browser a sign-in opened, which is the user's browser from then
// on) lives on, as the children of any killed program do. The run's process
// group, which it leads (spawn.hpp), is never signalled.
//
//   auto runs = std::make_shared<ChildSet>();
//   command.ended_with = runs;  // for each such run
//   ...
//   runs->end_all();            // at the program's exit

#include <mutex>
#include <set>

#include "support/process/child.hpp"

namespace support::process {

class ChildSet {
 public:
  ChildSet() = default;
  ChildSet(const ChildSet&) = delete;
  ChildSet& operator=(const ChildSet&) = delete;

  // SIGKILL to every child started with this set that has not been reaped
  // yet (a reaped child's process id may belong to another process by now,
  // so nothing of it is signalled), and from now on to each child as soon as
  // it has started. Any thread.
  void end_all();

 private:
  friend class Child;

  // False once end_all has run: the child is to be ended at once.
  bool add(Child::State* child);
  void remove(Child::State* child);

  std::mutex mutex_;
  std::set<Child::State*> children_;
  bool ended_ = false;
};

}  // namespace support::process
