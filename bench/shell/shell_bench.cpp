// The shell's own figures against baselines measured in the same run, in one
// private X session: a command's round trip from a page, opening a local
// project, memory per open project, and what a long session leaves behind.
// Run by scripts/bench; not a test.
//
//   shell_bench [--runs N] [--cycles N] [--summary FILE]
//   (runs: default 8, the memory figure takes at most 3; cycles: the
//   open/close cycles of the growth figure, default 200; summary: the file to
//   append the summary rows to)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_options.hpp"
#include "command_round_trip.hpp"
#include "common/temp_dir.hpp"
#include "growth.hpp"
#include "harness/x_session.hpp"
#include "project_open.hpp"

int main(int argc, char** argv) {
  const auto [runs, summary] = bench::read_bench_options(argc, argv);
  shell_bench::GrowthCounts growth;
  growth.cycles = bench::count_option(argc, argv, "--cycles", growth.cycles);
  // One of: round-trip, open, memory, growth.
  const std::string only = bench::option_value(argc, argv, "--only").value_or(std::string());
  const auto wanted = [&only](std::string_view name) { return only.empty() || only == name; };
  bench::print_load_average();
  test_support::TempDir folder;
  auto x = e2e::XSession::start(folder.path() / "x");
  if (!x) {
    std::fprintf(stderr, "%s\n", x.error().c_str());
    return 1;
  }
  const auto& at = folder.path();
  if (wanted("round-trip") && !shell_bench::run_command_round_trip(**x, at / "round-trip", runs, summary)) return 1;
  if (wanted("open") && !shell_bench::run_project_open(**x, at / "open", runs, summary)) return 1;
  if (wanted("memory") && !shell_bench::run_memory_per_project(**x, at / "memory", std::min(runs, 3), summary)) {
    return 1;
  }
  if (wanted("growth") && !shell_bench::run_growth(**x, at / "growth", growth, summary)) return 1;
  return 0;
}
