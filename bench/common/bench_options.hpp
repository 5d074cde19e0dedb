#pragma once

// What every benchmark program reads from its command line, and says before
// it measures.
//
// Options come as "--name value" pairs in any order; a later one wins, and a
// name without a value after it is ignored. --runs (at least 1) and --summary
// (the table every program appends its rows to, see summary_table.hpp) are
// common to all; a program reads its own through option_value.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

struct BenchOptions {
  int runs = 8;
  std::filesystem::path summary;
};

BenchOptions read_bench_options(int argc, char** argv, int default_runs = 8);

// The value given after `name`, if any.
std::optional<std::string> option_value(int argc, char** argv, std::string_view name);

// A count given after `name`, at least 1; `fallback` when it is not given.
int count_option(int argc, char** argv, std::string_view name, int fallback);

// Whether `name` stands anywhere among the arguments (a switch without a value).
bool has_switch(int argc, char** argv, std::string_view name);

// Prints the one-minute load average and the number of cores: thread
// hand-offs and start-ups slow down as the machine gets busier, so the
// figures say little without it.
void print_load_average();

}  // namespace bench
