/*
 * Stores summary rows as one JSON object per line and prints them back as a markdown table.
 * append_summary_row opens the file in append mode for each row, so successive programs add to the
 * same file in the order they run. print_summary_table reads the file line by line and passes
 * every text field through cell so the column count holds.
 */
#include "summary_table.hpp"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "support/json.hpp"

namespace bench {

namespace {

// Cells keep the table's shape even when a text holds the separator.
std::string cell(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    // A backslash before each pipe keeps markdown from reading it as a column break: "a|b" becomes
    // "a\|b", and every other character passes unchanged.
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

SummaryRow ratio_row(std::string figure, std::string baseline, double ratio, std::string spread, double budget) {
  char result[32];
  std::snprintf(result, sizeof(result), "%.2fx", ratio);
  char target[32];
  std::snprintf(target, sizeof(target), "<= %.2fx", budget);
  // meets compares the unrounded ratio, so 1.504 against a budget of 1.5 prints "1.50x" and "<=
  // 1.50x" yet misses.
  return {std::move(figure), std::move(baseline), result, std::move(spread), target, ratio <= budget};
}

support::Result<void> append_summary_row(const std::filesystem::path& file, const SummaryRow& row) {
  // An empty path means no summary was asked for, so success is returned without opening anything.
  if (file.empty()) return {};
  std::ofstream out(file, std::ios::app);
  if (!out) return support::fail("Could not open " + file.string() + " to add a summary row.");
  const support::Json line = {{"figure", row.figure}, {"baseline", row.baseline}, {"result", row.result},
                              {"spread", row.spread}, {"target", row.target},     {"meets", row.meets}};
  out << line.dump() << '\n';
  // Flushing each row surfaces a write failure here, and puts the row in the file before the next
  // program appends.
  if (!out.flush()) return support::fail("Could not write a summary row to " + file.string() + ".");
  return {};
}

support::Result<void> print_summary_table(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return support::fail("Could not open " + file.string() + ".");
  std::printf("\n| figure | baseline | median ratio | p99 / spread | target | verdict |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (std::string line; std::getline(in, line);) {
    // Blank lines are skipped rather than handed to the JSON parser.
    if (line.empty()) continue;
    TRY_ASSIGN(const support::Json row, support::parse_json(line));
    // A missing text key prints as an empty cell, and a missing "meets" prints as "misses".
    std::printf("| %s | %s | %s | %s | %s | %s |\n", cell(row.value("figure", "")).c_str(),
                cell(row.value("baseline", "")).c_str(), cell(row.value("result", "")).c_str(),
                cell(row.value("spread", "")).c_str(), cell(row.value("target", "")).c_str(),
                row.value("meets", false) ? "meets" : "misses");
  }
  std::fflush(stdout);
  return {};
}

}  // namespace bench
