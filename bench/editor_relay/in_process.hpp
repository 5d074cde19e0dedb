#pragma once

// The relay measured inside one process, on the headless platform: the same
// requests go through the `vanto-editor` scheme (gate, session lookup,
// editor transport, answer) and straight to a stand-in runtime with an HTTP
// client of the same settings, interleaved. Each side has a runtime of its
// own, so the connections each opened can be counted.

#include <filesystem>

namespace relay_bench {

struct InProcessCounts {
  int small_gets = 2000;
  int large_transfers = 100;
  int requesters = 64;
  int requests_per_requester = 16;
  int concurrent_rounds = 3;
};

// Prints its report and appends its rows to the summary file (none: empty);
// false when a request failed or answered wrongly.
bool run_in_process(const InProcessCounts& counts, const std::filesystem::path& summary);

}  // namespace relay_bench
