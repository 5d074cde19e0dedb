// The JSON benchmark: how reading outside JSON grows with the members of
// one object. A 1 MiB object of 80,000 members is parsed against an array of
// the same 80,000 names, runs taken in turns; the object may cost at most
// twice the array, which holds whatever its reading costs per member short
// of linear. Run by scripts/bench; not a test.
//
//   json_bench [--runs N] [--summary FILE]
//   (runs: default 8; summary: the file to append the summary rows to)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_options.hpp"
#include "figures.hpp"
#include "summary_table.hpp"
#include "support/json.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t member_count = 80000;
constexpr double large_object_budget = 2.0;

// Names of one length, so that both documents hold the same strings: 13
// bytes a member ("m0000000":0,), about 1 MiB in all.
std::string member_name(std::size_t i) {
  char name[16];
  std::snprintf(name, sizeof(name), "m%07zu", i);
  return name;
}

std::string object_text() {
  std::string text = "{";
  for (std::size_t i = 0; i < member_count; ++i) {
    if (i > 0) text += ',';
    text += '"' + member_name(i) + "\":0";
  }
  return text + "}";
}

std::string array_text() {
  std::string text = "[";
  for (std::size_t i = 0; i < member_count; ++i) {
    if (i > 0) text += ',';
    text += '"' + member_name(i) + '"';
  }
  return text + "]";
}

// Milliseconds to parse `text`; a negative figure when it did not parse to
// `count` values.
double parse_milliseconds(const std::string& text, std::size_t count) {
  const auto start = Clock::now();
  const auto parsed = support::parse_json(text);
  const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!parsed || parsed->size() != count) return -1;
  return milliseconds;
}

bool run_large_object(int runs, const std::filesystem::path& summary) {
  const std::string object = object_text();
  const std::string array = array_text();
  std::vector<double> object_times, array_times;
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool object_turn = (side == 0) == (run % 2 == 0);
      const double milliseconds =
          object_turn ? parse_milliseconds(object, member_count) : parse_milliseconds(array, member_count);
      if (milliseconds < 0) {
        std::fprintf(stderr, "the %s did not parse to %zu values\n", object_turn ? "object" : "array", member_count);
        return false;
      }
      (object_turn ? object_times : array_times).push_back(milliseconds);
    }
  }
  const std::string what =
      "parse " + std::to_string(member_count) + " members, " + std::to_string(object.size() / 1024) + " KiB, median";
  bench::print_line({what, bench::median(object_times), bench::median(array_times), "ms", 0, 0, large_object_budget});
  (void)bench::append_summary_row(
      summary, bench::ratio_row("JSON object of " + std::to_string(member_count) + " members (1 MiB), parsed",
                                "an array of the same " + std::to_string(member_count) + " names, parsed",
                                bench::median(object_times) / bench::median(array_times),
                                "runs " + bench::ratio_spread(object_times, array_times), large_object_budget));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [runs, summary] = bench::read_bench_options(argc, argv);
  bench::print_header("JSON, in process: one large object against an array of its names", "object", "array");
  return run_large_object(runs, summary) ? 0 : 1;
}
