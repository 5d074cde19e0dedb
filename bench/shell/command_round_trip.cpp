/*
 * Times a command's round trip from a page: e2e_echo invoked in vanto_e2e_app's launcher page,
 * against an echo script message answered by plain_webkit. Both programs are started once. Each
 * run then executes the same timing body with that side's call, and the side that goes first
 * alternates from run to run. All batch means are pooled per side for the median and p99, and each
 * run's median is kept for the spread. The summary row meets its budget only if both the median
 * ratio and the p99 ratio stay within it.
 */
#include "command_round_trip.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "figures.hpp"
#include "harness/app_process.hpp"
#include "summary_table.hpp"
#include "support/json.hpp"

namespace shell_bench {

namespace {

using support::Json;
using namespace std::chrono_literals;

// Applies to the median ratio and the p99 ratio alike; see where row.meets is tightened.
constexpr double round_trip_budget = 1.2;
constexpr auto script_limit = 300s;

// The body of an async function that makes the calls with `call` (defined
// before it) and returns the mean time of a call in each batch, in ms.
constexpr const char* timing_body = R"js(
  const WARM_UP = 200, BATCHES = 50, EACH = 100;
  for (let i = 0; i < WARM_UP; ++i) await call({ n: i });
  const means = [];
  for (let b = 0; b < BATCHES; ++b) {
    const start = performance.now();
    for (let i = 0; i < EACH; ++i) {
      const answer = await call({ n: i });
      if (answer.n !== i) throw new Error('wrong answer ' + JSON.stringify(answer));
    }
    means.push((performance.now() - start) / EACH);
  }
  return means;
)js";

// Defines `call` ahead of timing_body, which expects it. The answer's n is checked against the
// value sent.
std::string shell_script() {
  return std::string("const call = (value) => window.__vantoIpc.invoke('e2e_echo', value);\n") + timing_body;
}

// In plain_webkit the reply to postMessage is the awaited value, and it is checked in the same
// way.
std::string plain_script() {
  return std::string("const call = (value) => window.webkit.messageHandlers.echo.postMessage(value);\n") + timing_body;
}

// Anything but an array, such as an error object or a failed Result, is reported under `who` and
// gives nullopt.
std::optional<std::vector<double>> batch_means(const support::Result<Json>& outcome, const char* who) {
  if (!outcome || !outcome->is_array()) {
    std::fprintf(stderr, "%s's round trips failed: %s\n", who,
                 outcome ? outcome->dump().c_str() : outcome.error().c_str());
    return std::nullopt;
  }
  return outcome->get<std::vector<double>>();
}

}  // namespace

bool run_command_round_trip(const e2e::XSession& x, const std::filesystem::path& folder, int runs,
                            const std::filesystem::path& summary) {
  auto shell = e2e::AppProcess::start({VANTO_E2E_APP, {}, x.display(), folder / "shell-home"});
  auto plain = e2e::AppProcess::start({VANTO_PLAIN_WEBKIT, {}, x.display(), folder / "plain-home"});
  if (!shell || !plain || !(*shell)->wait_ready() || !(*plain)->wait_ready()) {
    std::fprintf(stderr, "the programs for the round trips did not get ready\n");
    return false;
  }
  std::vector<double> shell_all, plain_all, shell_runs, plain_runs;
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool shell_turn = (side == 0) == (run % 2 == 0);
      std::optional<std::vector<double>> means;
      if (shell_turn) {
        const auto outcome = (*shell)->run_in_page("launcher", shell_script(), script_limit);
        // Starts out as a failure whose message tells a page that threw (an outcome without
        // "value") apart from run_in_page failing. It is replaced by the value when there is one.
        support::Result<Json> value = support::fail(outcome ? "the page threw: " + outcome->dump() : outcome.error());
        if (outcome && outcome->contains("value")) value = (*outcome)["value"];
        means = batch_means(value, "vanto_e2e_app");
      } else {
        // plain_webkit's eval command returns the script's value directly, so it needs no
        // unwrapping from "value".
        means = batch_means((*plain)->command({{"eval", plain_script()}}, script_limit), "plain_webkit");
      }
      if (!means) return false;
      auto& all = shell_turn ? shell_all : plain_all;
      // Each run adds its 50 batch means, so 3 runs give 150 per side for the median and p99.
      all.insert(all.end(), means->begin(), means->end());
      (shell_turn ? shell_runs : plain_runs).push_back(bench::median(*means));
    }
  }
  bench::print_header(
      "command round trip from the page, invoke -> answer: e2e_echo in vanto_e2e_app against a "
      "script message with reply in plain_webkit, means of batches of 100 calls, " +
          std::to_string(runs) + " runs",
      "shell", "plain");
  bench::print_line(
      {"round trip, median", bench::median(shell_all), bench::median(plain_all), "ms", 0, 0, round_trip_budget});
  bench::print_line({"round trip, p99", bench::p99(shell_all), bench::p99(plain_all), "ms", 0, 0, round_trip_budget});
  // snprintf truncates the text at 63 characters if the spread runs long.
  char spread[64];
  std::snprintf(spread, sizeof(spread), "p99 %.2fx; runs %s", bench::p99(shell_all) / bench::p99(plain_all),
                bench::ratio_spread(shell_runs, plain_runs).c_str());
  auto row = bench::ratio_row("command round trip from the page (invoke -> answer)",
                              "bare WebKitGTK script message with reply (echo) in plain_webkit",
                              bench::median(shell_all) / bench::median(plain_all), spread, round_trip_budget);
  // ratio_row judged only the median ratio. A p99 ratio above 1.2 also fails the row.
  row.meets = row.meets && bench::p99(shell_all) / bench::p99(plain_all) <= round_trip_budget;
  (void)bench::append_summary_row(summary, row);
  return true;
}

}  // namespace shell_bench
