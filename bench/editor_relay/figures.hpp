#pragma once

// Sample sets and how the benchmark reports them: medians, the 99th
// percentile, and relay / direct ratios against a budget.

#include <cstddef>
#include <string>
#include <vector>

namespace relay_bench {

double median(std::vector<double> values);
// The smallest value that at least 99 % of the samples do not exceed.
double p99(std::vector<double> values);

// One line of the report: the relay's figure, the direct one, their ratio,
// the connections each side opened, and the budget the ratio is held to
// (none: 0).
struct ReportLine {
  std::string what;
  double relay = 0;
  double direct = 0;
  std::string unit;
  std::size_t relay_connections = 0;
  std::size_t direct_connections = 0;
  double budget = 0;
};

void print_header(const std::string& title);
void print_line(const ReportLine& line);

}  // namespace relay_bench
