// Prints the summary table of one scripts/bench run from the rows the
// benchmark programs appended to one file.
//
//   bench_summary <rows file>

#include <cstdio>

#include "summary_table.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_summary <rows file>\n");
    return 2;
  }
  auto printed = bench::print_summary_table(argv[1]);
  if (!printed) {
    std::fprintf(stderr, "%s\n", printed.error().c_str());
    return 1;
  }
  return 0;
}
