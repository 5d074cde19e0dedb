// Start-up benchmark: vanto_e2e_app (the shell's real start-up) against
// plain_webkit, a plain WebKitGTK program loading the same launcher page, in
// one private X session, runs interleaved. For each run: the time from starting the process to its
// READY line (the page has loaded), the peak resident memory of its whole
// process group (UI, web and network processes; sampled every 5 ms until
// shortly after READY) and the peak of the UI process alone (VmHWM). Each
// run gets a fresh home, so no run starts with another's caches.
//
//   startup_bench [--runs N]     (default 8)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"
#include "harness/app_process.hpp"
#include "harness/x_session.hpp"
#include "process_memory.hpp"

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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
  const char* name;
  std::filesystem::path program;
  std::vector<Sample> samples;

  double median_of(double Sample::*field) const {
    std::vector<double> values;
    for (const auto& sample : samples) values.push_back(sample.*field);
    return median(values);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 8;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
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
  std::printf("\nmedians over %d runs\n", runs);
  for (const Series* series : {&shell, &plain}) {
    std::printf("%-14s      %10.3f %16.1f %14.1f\n", series->name, series->median_of(&Sample::seconds),
                series->median_of(&Sample::tree_peak_mib), series->median_of(&Sample::ui_peak_mib));
  }
  std::printf("ratio          %10.2fx %15.2fx %13.2fx   (vanto_e2e_app / plain_webkit)\n",
              shell.median_of(&Sample::seconds) / plain.median_of(&Sample::seconds),
              shell.median_of(&Sample::tree_peak_mib) / plain.median_of(&Sample::tree_peak_mib),
              shell.median_of(&Sample::ui_peak_mib) / plain.median_of(&Sample::ui_peak_mib));
  return 0;
}
