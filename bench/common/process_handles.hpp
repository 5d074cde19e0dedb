#pragma once

// What a running process holds besides memory, read from /proc: its threads
// (/proc/<pid>/task) and its open descriptors (/proc/<pid>/fd), with those
// of WebKit's memory-pressure monitor counted apart: once the UI process has
// run a while, the engine opens /proc/meminfo, /proc/zoneinfo, its cgroup and
// the cgroup's memory files, and keeps them open for good.

#include <cstddef>
#include <optional>

namespace bench {

struct ProcessHandles {
  std::size_t threads = 0;
  std::size_t descriptors = 0;
  std::size_t memory_monitor_descriptors = 0;  // of `descriptors`

  std::size_t descriptors_but_the_monitors() const { return descriptors - memory_monitor_descriptors; }

  bool operator==(const ProcessHandles&) const = default;
};

// None when the process is gone or its folders cannot be read.
std::optional<ProcessHandles> process_handles(int pid);

}  // namespace bench
