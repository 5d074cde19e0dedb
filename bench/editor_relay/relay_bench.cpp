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

#include "bench_options.hpp"
#include "in_process.hpp"
#include "page_level.hpp"

int main(int argc, char** argv) {
  const bool page_level = !bench::has_switch(argc, argv, "--in-process-only");
  relay_bench::PageLevelCounts page_counts;
  // --page-rounds, or the --runs every benchmark takes.
  page_counts.rounds =
      bench::count_option(argc, argv, "--page-rounds", bench::count_option(argc, argv, "--runs", page_counts.rounds));
  const auto summary = bench::read_bench_options(argc, argv).summary;
  // Hand-offs between threads are much of the relay's cost.
  bench::print_load_average();
  if (!relay_bench::run_in_process({}, summary)) return 1;
  if (page_level && !relay_bench::run_page_level(page_counts, summary)) return 1;
  return 0;
}
