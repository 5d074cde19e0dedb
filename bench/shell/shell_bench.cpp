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

#include "command_round_trip.hpp"
#include "common/temp_dir.hpp"
#include "growth.hpp"
#include "harness/x_session.hpp"
#include "project_open.hpp"

int main(int argc, char** argv) {
  int runs = 8;
  shell_bench::GrowthCounts growth;
  std::filesystem::path summary;
  std::string only;  // one of: round-trip, open, memory, growth
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--cycles") == 0) growth.cycles = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--summary") == 0) summary = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  const auto wanted = [&only](std::string_view name) { return only.empty() || only == name; };
  if (std::ifstream load("/proc/loadavg"); load) {
    double one_minute = 0;
    load >> one_minute;
    std::printf("load average (1 min) at start: %.2f on %u cores\n", one_minute, std::thread::hardware_concurrency());
  }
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
