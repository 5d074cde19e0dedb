#include "growth.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "figures.hpp"
#include "process_handles.hpp"
#include "process_memory.hpp"
#include "shell_driver.hpp"
#include "summary_table.hpp"

namespace shell_bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double rss_budget = 1.05;
// Requests a page makes per script, so that each script ends well within its limit.
constexpr int requests_per_script = 1000;
constexpr auto script_limit = 300s;
// A closed project's runtime ends after its answer, and with it the two
// threads that read its pipes; this long at most is given for that.
constexpr auto handles_settle_limit = 15s;

struct Holdings {
  double rss_mib = 0;
  bench::ProcessHandles handles;
};

std::optional<Holdings> holdings_of(int pid) {
  const auto rss = bench::resident_bytes(pid);
  const auto handles = bench::process_handles(pid);
  if (!rss || !handles) return std::nullopt;
  return Holdings{static_cast<double>(*rss) / (1024.0 * 1024.0), *handles};
}

// Back where they were: no more threads or descriptors than at the start,
// the engine's memory monitor's files aside. Fewer is no fault: GLib ends
// the threads of its own pools once idle.
bool given_back(const bench::ProcessHandles& now, const bench::ProcessHandles& start) {
  return now.threads <= start.threads && now.descriptors_but_the_monitors() <= start.descriptors_but_the_monitors();
}

// The holdings once the threads and descriptors are back where `start` had
// them, or as they are when the limit has passed.
std::optional<Holdings> settled_holdings(int pid, const Holdings& start) {
  const auto deadline = std::chrono::steady_clock::now() + handles_settle_limit;
  for (;;) {
    auto now = holdings_of(pid);
    if (!now || given_back(now->handles, start.handles) || std::chrono::steady_clock::now() >= deadline) return now;
    std::this_thread::sleep_for(100ms);
  }
}

bool relay_from_page(ShellDriver& driver, const std::string& editor, int count) {
  for (int done = 0; done < count; done += requests_per_script) {
    const int now = std::min(requests_per_script, count - done);
    auto outcome = driver.app().run_in_page(editor, R"js(
      for (let i = 0; i < )js" + std::to_string(now) + R"js(; ++i) {
        const answer = await fetch('/small', { cache: 'no-store' });
        await answer.arrayBuffer();
        if (answer.status !== 200) throw new Error('/small answered ' + answer.status);
      }
      return null;
    )js",
                                            script_limit);
    if (!outcome || outcome->contains("error")) {
      std::fprintf(stderr, "relayed requests failed: %s\n",
                   outcome ? outcome->dump().c_str() : outcome.error().c_str());
      return false;
    }
  }
  return true;
}

bool one_cycle(ShellDriver& driver, const fs::path& project, int relayed) {
  auto editor = driver.open("launcher", project);
  return editor && (relayed == 0 || relay_from_page(driver, *editor, relayed)) && driver.close(*editor);
}

}  // namespace

bool run_growth(const e2e::XSession& x, const fs::path& folder, const GrowthCounts& counts, const fs::path& summary) {
  auto driver = ShellDriver::start(x, folder / "growth");
  if (!driver) return false;
  const fs::path project = driver->make_project("Sans.ufo");
  // The warm-up: pools start their threads lazily, and caches fill once.
  if (!one_cycle(*driver, project, 100)) return false;
  std::this_thread::sleep_for(1s);
  const auto start = holdings_of(driver->pid());
  if (!start) return false;

  if (!one_cycle(*driver, project, counts.relayed_requests)) return false;
  for (int cycle = 0; cycle < counts.cycles; ++cycle)
    if (!one_cycle(*driver, project, 0)) return false;
  const auto end = settled_holdings(driver->pid(), *start);
  if (!end) return false;

  bench::print_header("growth over time: vanto_e2e_app's UI process after " + std::to_string(counts.relayed_requests) +
                          " relayed requests and " + std::to_string(counts.cycles) +
                          " open/close cycles, against after one warm-up cycle",
                      "after", "start");
  bench::print_line({"resident memory", end->rss_mib, start->rss_mib, "MiB", 0, 0, rss_budget});
  bench::print_line({"threads", static_cast<double>(end->handles.threads), static_cast<double>(start->handles.threads),
                     "", 0, 0, 1.0});
  bench::print_line({"descriptors", static_cast<double>(end->handles.descriptors),
                     static_cast<double>(start->handles.descriptors), "", 0, 0, 0});
  bench::print_line({"descriptors, the engine's memory monitor's aside",
                     static_cast<double>(end->handles.descriptors_but_the_monitors()),
                     static_cast<double>(start->handles.descriptors_but_the_monitors()), "", 0, 0, 1.0});

  const double ratio = end->rss_mib / start->rss_mib;
  char result[192];
  std::snprintf(result, sizeof(result),
                "RSS %.2fx (%.1f -> %.1f MiB); threads %zu -> %zu; fds %zu -> %zu (the engine's memory monitor's "
                "%zu -> %zu)",
                ratio, start->rss_mib, end->rss_mib, start->handles.threads, end->handles.threads,
                start->handles.descriptors, end->handles.descriptors, start->handles.memory_monitor_descriptors,
                end->handles.memory_monitor_descriptors);
  const std::string figure = "growth over time: " + std::to_string(counts.relayed_requests) + " relayed requests, " +
                             std::to_string(counts.cycles) + " open/close cycles";
  (void)bench::append_summary_row(
      summary, {figure, "where it started (after one warm-up open/relay/close)", result, "-",
                "RSS <= 1.05x; threads and fds (the engine's memory monitor's aside) no more than at the start",
                ratio <= rss_budget && given_back(end->handles, start->handles)});
  return true;
}

}  // namespace shell_bench
