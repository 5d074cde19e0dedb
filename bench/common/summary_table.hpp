#pragma once

// The one table scripts/bench ends with: each benchmark program appends its
// rows to a file (its --summary option), one JSON object a line, and
// bench_summary prints them all as one markdown table in that order.

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace bench {

struct SummaryRow {
  std::string figure;
  std::string baseline;
  std::string result;  // the median ratio, or the figure the target is about
  std::string spread;  // the p99 or the spread of the runs; "-" when none applies
  std::string target;
  bool meets = false;
};

// A row whose result is the median ratio `ratio`, held to `budget`.
SummaryRow ratio_row(std::string figure, std::string baseline, double ratio, std::string spread, double budget);

// Appends the row to `file`; no file (empty path): nothing to do.
support::Result<void> append_summary_row(const std::filesystem::path& file, const SummaryRow& row);

// The rows in `file` as the table, on standard output.
support::Result<void> print_summary_table(const std::filesystem::path& file);

}  // namespace bench
