#pragma once

// Children whose process groups are ended together, by whoever ends the
// program: runs of another program that may start programs of their own (a
// sign-in that opens a browser) and are started tied to their thread, so
// that the program's end takes them (command.hpp). The tie reaches the run
// alone; what it started lives on in the run's process group, which every
// child leads (spawn.hpp) and end_all ends whole.
//
//   auto groups = std::make_shared<ChildGroups>();
//   command.groups = groups;  // for each such run
//   ...
//   groups->end_all();        // at the program's exit

#include <mutex>
#include <set>

#include "support/process/child.hpp"

namespace support::process {

class ChildGroups {
 public:
  ChildGroups() = default;
  ChildGroups(const ChildGroups&) = delete;
  ChildGroups& operator=(const ChildGroups&) = delete;

  // SIGKILL to the process group of every child started with these groups
  // that has not been reaped yet (a reaped child's process id may belong to
  // another process by now, so nothing of it is signalled), and from now on
  // to that of each child as soon as it has started. Any thread.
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
