// The editor relay benchmark: the same requests through the `vanto-editor`
// scheme and straight to a stand-in runtime, in one run, interleaved; each
// figure printed as a relay / direct ratio beside its budget, with the
// connections each side opened. Run by scripts/bench; not a test.
//
//   editor_relay_bench [--in-process-only] [--runs N] [--summary FILE]
//   (--runs: rounds of the page-level figures, default 3; --page-rounds is
//   the same; --summary: the file to append the summary rows to)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "in_process.hpp"
#include "page_level.hpp"

int main(int argc, char** argv) {
  bool page_level = true;
  relay_bench::PageLevelCounts page_counts;
  std::filesystem::path summary;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--in-process-only") == 0) page_level = false;
    if ((std::strcmp(argv[i], "--page-rounds") == 0 || std::strcmp(argv[i], "--runs") == 0) && i + 1 < argc)
      page_counts.rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--summary") == 0 && i + 1 < argc)
      summary = argv[++i];
  }
  // Hand-offs between threads are much of the relay's cost, and they slow
  // down as the machine gets busier: the figures say little without this.
  if (std::ifstream load("/proc/loadavg"); load) {
    double one_minute = 0;
    load >> one_minute;
    std::printf("load average (1 min) at start: %.2f on %u cores\n", one_minute, std::thread::hardware_concurrency());
  }
  if (!relay_bench::run_in_process({}, summary)) return 1;
  if (page_level && !relay_bench::run_page_level(page_counts, summary)) return 1;
  return 0;
}
