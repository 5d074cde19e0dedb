#pragma once

// What a running process holds besides memory, read from /proc: its threads
// (/proc/<pid>/task) and its open descriptors (/proc/<pid>/fd).

#include <cstddef>
#include <optional>

namespace bench {

struct ProcessHandles {
  std::size_t threads = 0;
  std::size_t descriptors = 0;

  bool operator==(const ProcessHandles&) const = default;
};

// None when the process is gone or its folders cannot be read.
std::optional<ProcessHandles> process_handles(int pid);

}  // namespace bench
