// Start-up benchmark: vanto_e2e_app (the shell's real start-up) against
// plain_webkit, a plain WebKitGTK program loading the same launcher page, in
// one private X session, runs interleaved. For each run: the time from starting the process to its
// READY line (the page has loaded), the peak resident memory of its whole
// process group (UI, web and network processes; sampled every 5 ms until
// shortly after READY) and the peak of the UI process alone (VmHWM). Each
// run gets a fresh home, so no run starts with another's caches.
//
//   startup_bench [--runs N] [--summary FILE]     (runs: default 8; summary: the
//   file to append the summary rows to)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_options.hpp"
#include "common/temp_dir.hpp"
#include "figures.hpp"
#include "harness/app_process.hpp"
#include "harness/x_session.hpp"
#include "process_memory.hpp"
#include "summary_table.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto settle_after_ready = 300ms;
constexpr auto sample_every = 5ms;

struct Sample {
  double seconds = 0;
  double tree_peak_mib = 0;
  double ui_peak_mib = 0;
};

double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::optional<Sample> measure(const e2e::XSession& x, const std::filesystem::path& program,
                              const std::filesystem::path& home) {
  const auto start = std::chrono::steady_clock::now();
  auto app = e2e::AppProcess::start({program, {}, x.display(), home});
  if (!app) {
    std::fprintf(stderr, "could not start %s: %s\n", program.c_str(), app.error().c_str());
    return std::nullopt;
  }
  const int group = (*app)->pid();
  std::atomic<bool> sampling{true};
  std::uint64_t tree_peak = 0;
  std::thread sampler([&] {
    while (sampling) {
      tree_peak = std::max(tree_peak, bench::group_resident_bytes(group));
      std::this_thread::sleep_for(sample_every);
    }
  });
  const bool ready = (*app)->wait_ready(e2e::ready_limit);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::this_thread::sleep_for(settle_after_ready);
  sampling = false;
  sampler.join();
  const auto ui_peak = bench::peak_resident_bytes(group);
  if (!ready) {
    std::fprintf(stderr, "%s did not get ready:\n%s\n", program.c_str(), (*app)->transcript().c_str());
    return std::nullopt;
  }
  return Sample{seconds, mib(tree_peak), mib(ui_peak.value_or(0))};
}

constexpr double startup_budget = 1.05;
constexpr const char* same_page_baseline = "plain WebKitGTK program (plain_webkit) loading the same page";

struct Series {
  const char* name;
  std::filesystem::path program;
  std::vector<Sample> samples;

  std::vector<double> values_of(double Sample::*field) const {
    std::vector<double> values;
    for (const auto& sample : samples) values.push_back(sample.*field);
    return values;
  }
  double median_of(double Sample::*field) const { return bench::median(values_of(field)); }
};

}  // namespace

int main(int argc, char** argv) {
  const auto [runs, summary] = bench::read_bench_options(argc, argv);
  test_support::TempDir folder;
  auto x = e2e::XSession::start(folder.path() / "x");
  if (!x) {
    std::fprintf(stderr, "%s\n", x.error().c_str());
    return 1;
  }
  Series shell{"vanto_e2e_app", VANTO_E2E_APP, {}};
  Series plain{"plain_webkit", VANTO_PLAIN_WEBKIT, {}};
  std::printf("%-14s %4s %10s %16s %14s\n", "program", "run", "ready (s)", "group peak (MiB)", "UI peak (MiB)");
  for (int run = 0; run < runs; ++run) {
    // Alternating which goes first evens out what one run leaves the next.
    Series* order[2] = {&shell, &plain};
    if (run % 2 == 1) std::swap(order[0], order[1]);
    for (Series* series : order) {
      auto sample = measure(**x, series->program, folder.path() / (std::string(series->name) + std::to_string(run)));
      if (!sample) return 1;
      series->samples.push_back(*sample);
      std::printf("%-14s %4d %10.3f %16.1f %14.1f\n", series->name, run + 1, sample->seconds, sample->tree_peak_mib,
                  sample->ui_peak_mib);
      std::fflush(stdout);
    }
  }
  bench::print_header("medians over " + std::to_string(runs) + " runs", "vanto_e2e_app", "plain_webkit");
  struct Figure {
    const char* what;
    const char* summary_name;
    double Sample::*field;
    const char* unit;
  };
  const Figure figures[] = {
      {"start to launcher page loaded", "start to launcher page loaded", &Sample::seconds, "s"},
      {"UI process peak RSS", "UI-process peak RSS at that point", &Sample::ui_peak_mib, "MiB"},
      {"whole process group peak RSS", "whole process tree peak RSS", &Sample::tree_peak_mib, "MiB"},
  };
  for (const Figure& figure : figures) {
    const double subject = shell.median_of(figure.field);
    const double baseline = plain.median_of(figure.field);
    bench::print_line({figure.what, subject, baseline, figure.unit, 0, 0, startup_budget});
    (void)bench::append_summary_row(
        summary,
        bench::ratio_row(figure.summary_name, same_page_baseline, subject / baseline,
                         "runs " + bench::ratio_spread(shell.values_of(figure.field), plain.values_of(figure.field)),
                         startup_budget));
  }
  return 0;
}
