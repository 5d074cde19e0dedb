#pragma once

// Sample sets and how the benchmarks report them: medians, the 99th
// percentile, the spread of paired runs, and subject / baseline ratios
// against a budget. Every detail line of every benchmark is printed by
// print_line, under a print_header.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

double median(std::vector<double> values);
// The smallest value that at least 99 % of the samples do not exceed.
double p99(std::vector<double> values);

// The ratios of paired samples (subject[i] / baseline[i], runs taken in
// turns), as "lowest–highest"; "-" with fewer than two pairs.
std::string ratio_spread(const std::vector<double>& subject, const std::vector<double>& baseline);

// One line of a report: the subject's figure, the baseline's, their ratio,
// the connections each side opened (none: both 0), and the budget the ratio
// is held to (none: 0).
struct ReportLine {
  std::string what;
  double subject = 0;
  double baseline = 0;
  std::string unit;
  std::size_t subject_connections = 0;
  std::size_t baseline_connections = 0;
  double budget = 0;
};

// `subject` and `baseline` name the two columns.
void print_header(const std::string& title, const std::string& subject = "subject",
                  const std::string& baseline = "baseline");
void print_line(const ReportLine& line);

}  // namespace bench
