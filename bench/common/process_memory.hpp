#pragma once

// Memory of running processes, read from /proc.

#include <cstdint>
#include <optional>

namespace bench {

// The resident memory of every process in the process group, summed, in bytes.
std::uint64_t group_resident_bytes(int group);

// The peak resident memory of one process so far (VmHWM), in bytes.
std::optional<std::uint64_t> peak_resident_bytes(int pid);

// The resident memory of one process now (VmRSS), in bytes.
std::optional<std::uint64_t> resident_bytes(int pid);

}  // namespace bench
