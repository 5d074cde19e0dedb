#pragma once

// What vanto_e2e_app's UI process holds after a long session, against what
// it held after one warm-up open and close: resident memory, threads
// (/proc/<pid>/task) and descriptors (/proc/<pid>/fd), after 10,000 requests
// relayed from an editor page and then `cycles` opens and closes of a
// project.

#include <filesystem>

#include "harness/x_session.hpp"

namespace shell_bench {

struct GrowthCounts {
  int relayed_requests = 10000;
  int cycles = 200;
};

// Prints its report and appends its row to `summary` (none: empty); false
// when the program failed.
bool run_growth(const e2e::XSession& x, const std::filesystem::path& folder, const GrowthCounts& counts,
                const std::filesystem::path& summary);

}  // namespace shell_bench
