/*
 * Reads benchmark options from the command line as "--name value" pairs and reports how busy the
 * machine is. option_value scans every pair, so the last one wins. count_option and
 * read_bench_options build on option_value, while has_switch looks for a name standing alone.
 */
#include "bench_options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace bench {

std::optional<std::string> option_value(int argc, char** argv, std::string_view name) {
  std::optional<std::string> value;
  // Stopping at i + 1 < argc ignores a name in the last position, which has no value after it; not
  // breaking on a match makes "--runs 3 --runs 5" give "5".
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) value = argv[i + 1];
  }
  return value;
}

int count_option(int argc, char** argv, std::string_view name, int fallback) {
  const auto value = option_value(argc, argv, name);
  // atoi gives 0 for text that is not a number, and the max lifts that and negatives to 1, so
  // "--runs abc" means one run.
  return value ? std::max(1, std::atoi(value->c_str())) : fallback;
}

bool has_switch(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    if (name == argv[i]) return true;
  }
  return false;
}

BenchOptions read_bench_options(int argc, char** argv, int default_runs) {
  return {.runs = count_option(argc, argv, "--runs", default_runs),
          .summary = option_value(argc, argv, "--summary").value_or(std::string())};
}

void print_load_average() {
  std::ifstream load("/proc/loadavg");
  double one_minute = 0;
  // A missing file or an unreadable first field skips the line without any message.
  if (!load || !(load >> one_minute)) return;
  std::printf("load average (1 min) at start: %.2f on %u cores\n", one_minute, std::thread::hardware_concurrency());
}

}  // namespace bench
