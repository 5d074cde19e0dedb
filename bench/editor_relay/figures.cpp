/*
 * Provides the same statistics and line printing as the common figures, with the two columns fixed
 * to relay and direct. median and p99 sort copies of the samples. print_header prints the titles
 * with the widths that print_line follows, and each line's ratio is relay over direct, held to its
 * budget.
 */
#include "figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace relay_bench {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For {4,1,3}: sorted {1,3,4}, middle is 1, the count is odd, so the result is 3.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double p99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With 50 samples, ceil(49.5) is 50, so the p99 of a set that small is its largest sample.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

void print_header(const std::string& title) {
  std::printf("\n%s\n%-44s %12s %12s %8s %14s  %s\n", title.c_str(), "", "relay", "direct", "ratio",
              "connections", "budget");
  std::fflush(stdout);
}

void print_line(const ReportLine& line) {
  // A zero direct figure gives ratio 0, and a budget of 0 prints "-" in place of a verdict.
  const double ratio = line.direct > 0 ? line.relay / line.direct : 0;
  std::string budget = "-";
  if (line.budget > 0) {
    char text[48];
    std::snprintf(text, sizeof(text), "<= %.2fx %s", line.budget, ratio <= line.budget ? "met" : "MISSED");
    budget = text;
  }
  char connections[32] = "";
  // The connections column stays blank when neither side opened any.
  if (line.relay_connections + line.direct_connections > 0)
    std::snprintf(connections, sizeof(connections), "%zu / %zu", line.relay_connections, line.direct_connections);
  std::printf("%-44s %9.3f %-2s %9.3f %-2s %7.2fx %14s  %s\n", line.what.c_str(), line.relay, line.unit.c_str(),
              line.direct, line.unit.c_str(), ratio, connections, budget.c_str());
  std::fflush(stdout);
}

}  // namespace relay_bench
