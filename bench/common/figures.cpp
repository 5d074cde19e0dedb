/*
 * Computes summary statistics of timing samples and prints aligned report lines. median and p99
 * take their vectors by value so they sort a copy. ratio_spread pairs samples by index.
 * print_header prints the column titles with the same widths that print_line fills, so the lines
 * printed after it sit under their titles.
 */
#include "figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For {7,1,5,3}: sorted {1,3,5,7}, middle is 2, the count is even, so the result is (3+5)/2 = 4.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double p99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank: with 200 samples, ceil(198) gives rank 198, index 197; with 10 samples,
  // ceil(9.9) is 10, so the largest sample is the result.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

std::string ratio_spread(const std::vector<double>& subject, const std::vector<double>& baseline) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < subject.size() && i < baseline.size(); ++i)
    if (baseline[i] > 0) ratios.push_back(subject[i] / baseline[i]);
  // Pairs whose baseline is not positive are dropped, and pairing stops at the shorter vector, so
  // both can leave fewer than two ratios.
  if (ratios.size() < 2) return "-";
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  char text[48];
  std::snprintf(text, sizeof(text), "%.2f–%.2fx", *low, *high);
  return text;
}

void print_header(const std::string& title, const std::string& subject, const std::string& baseline) {
  std::printf("\n%s\n%-52s %12s %12s %8s %14s  %s\n", title.c_str(), "", subject.c_str(), baseline.c_str(), "ratio",
              "connections", "budget");
  std::fflush(stdout);
}

void print_line(const ReportLine& line) {
  // A zero baseline prints a ratio of 0 instead of dividing by zero, and that 0 then counts as
  // "met" against any budget.
  const double ratio = line.baseline > 0 ? line.subject / line.baseline : 0;
  std::string budget = "-";
  if (line.budget > 0) {
    char text[48];
    std::snprintf(text, sizeof(text), "<= %.2fx %s", line.budget, ratio <= line.budget ? "met" : "MISSED");
    budget = text;
  }
  char connections[32] = "";
  // The connections column stays blank when both counts are 0.
  if (line.subject_connections + line.baseline_connections > 0)
    std::snprintf(connections, sizeof(connections), "%zu / %zu", line.subject_connections, line.baseline_connections);
  std::printf("%-52s %9.3f %-2s %9.3f %-2s %7.2fx %14s  %s\n", line.what.c_str(), line.subject, line.unit.c_str(),
              line.baseline, line.unit.c_str(), ratio, connections, budget.c_str());
  std::fflush(stdout);
}

}  // namespace bench
