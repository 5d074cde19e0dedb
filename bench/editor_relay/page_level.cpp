#include "page_level.hpp"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/editor_sessions/stand_in_session.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "common/temp_dir.hpp"
#include "figures.hpp"
#include "harness/app_process.hpp"
#include "harness/x_session.hpp"
#include "summary_table.hpp"
#include "support/http/client.hpp"

namespace relay_bench {

namespace {

using bench::median;
using bench::print_line;

// What the relay may add to a request as a page makes it.
constexpr double page_budget = 1.2;

using support::Json;
using namespace std::chrono_literals;

// Serves both as the limit for running the script in the editor page and as the wait for
// plain_webkit's figures, since each covers the whole measuring script.
constexpr auto script_limit = 300s;

// The body of an async function; its value is the figures in milliseconds:
// the mean time of a request of each sequence (pages see a clock coarsened
// to a millisecond, so only whole sequences are timed), and the time of each
// round of concurrent requests. Nothing is cached, so every request reaches
// the runtime on both sides.
constexpr const char* measuring_script = R"js(
  const SMALL = 500, LARGE = 50, REQUESTERS = 64, EACH = 8, ROUNDS = 3;
  const fetched = async (path, init) => {
    const answer = await fetch(path, Object.assign({ cache: 'no-store' }, init));
    const bytes = await answer.arrayBuffer();
    if (answer.status !== 200) throw new Error(path + ' answered ' + answer.status);
    return bytes.byteLength;
  };
  const mean = async (count, one) => {
    const start = performance.now();
    for (let i = 0; i < count; ++i) await one();
    return (performance.now() - start) / count;
  };
  const small = await mean(SMALL, () => fetched('/small'));
  const big = await mean(LARGE, () => fetched('/big'));
  const upload = new Uint8Array(1024 * 1024).fill(117);
  const posts = await mean(LARGE, () => fetched('/small', { method: 'POST', body: upload }));
  const concurrent = [];
  for (let r = 0; r < ROUNDS; ++r) {
    concurrent.push(await mean(1, () => Promise.all(Array.from({ length: REQUESTERS }, async () => {
      for (let i = 0; i < EACH; ++i) await fetched('/small');
    }))));
  }
  return { small, big, posts, concurrent };
)js";

// The same script as plain_webkit runs it: the value goes out as the title.
std::string plain_script() {
  // The body uses top-level await and return, so it becomes the body of an inner async arrow, and
  // the outer async function awaits its value. Nothing awaits the outer function, so a throw in
  // the script rejects its promise and leaves the title unset.
  return std::string("(async () => {\n  const value = await (async () => {") + measuring_script +
         "})();\n  document.title = 'RESULT ' + JSON.stringify(value);\n})();";
}

// Used for the script's "concurrent" list, which holds one time per round.
std::vector<double> numbers(const Json& list) { return list.get<std::vector<double>>(); }

// figures is the object the script returned, with keys small, big, posts and concurrent;
// connections is what connections_of read from that side's runtime.
struct Run {
  Json figures;
  std::size_t connections = 0;
};

// Uses a fresh client without a proxy, so its own connection is a new one at the runtime. The
// address is expected to end with a slash, since "connections" is appended directly.
std::size_t connections_of(const std::string& address) {
  auto client = support::http::Client::create({.proxy = support::http::ProxyMode::none,
                                               .total_time_limit = std::nullopt,
                                               .trusted_certificates = std::nullopt,
                                               .max_idle_connections = 1,
                                               .default_accept = true});
  // Any failure here gives 0, which reads the same as a runtime that opened no connections.
  if (!client) return 0;
  auto answer = (*client)->send({.method = "GET", .url = address + "connections", .headers = {}, .body = {}});
  if (!answer) return 0;
  auto parsed = support::parse_json(answer->body);
  // The query's own connection is among those accepted, so one is taken off: an answer of
  // {"accepted": 5} gives 4. A missing "accepted" falls back to 1, which gives 0.
  return parsed ? parsed->value("accepted", std::size_t{1}) - 1 : 0;
}

// The address open_project tells on standard error.
std::string diagnostic_address(const std::string& errors) {
  constexpr std::string_view prefix = "Vanto local diagnostic URL: ";
  const auto at = errors.find(prefix);
  if (at == std::string::npos) return {};
  const auto start = at + prefix.size();
  // When no newline follows, find gives npos, and the count it yields makes substr take the rest
  // of the text.
  return errors.substr(start, errors.find('\n', start) - start);
}

// Sets up a runtime folder and an empty project directory under `folder`, and points the app at
// the runtime through VANTO_LOCAL_RUNTIME.
std::optional<Run> through_the_relay(const e2e::XSession& x, const std::filesystem::path& folder) {
  const auto location = test_support::local_runtime::make_runtime_folder(folder / "runtime");
  const auto project = folder / "projects" / "Sans.ufo";
  std::filesystem::create_directories(project);
  auto app = e2e::AppProcess::start(
      {VANTO_E2E_APP, {}, x.display(), folder / "home", {"VANTO_LOCAL_RUNTIME=" + location.runtime.string()}});
  if (!app || !(*app)->wait_ready()) {
    std::fprintf(stderr, "vanto_e2e_app did not get ready\n%s\n", app ? (*app)->transcript().c_str() : "");
    return std::nullopt;
  }
  // Passed to wait_for_json as the line to start from, so output from before the project was
  // opened is not searched.
  const std::size_t from = (*app)->line_count();
  // The canonical path goes through Json::dump so it arrives as a quoted, escaped JavaScript
  // string literal.
  auto opened = (*app)->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                    Json(std::filesystem::canonical(project).string()).dump() + " });");
  // open_project has to answer with a value of null. A missing value defaults to "failed" and
  // counts as failure. Only then is the "loaded" report from the editor-1 web view awaited.
  const bool loaded = opened && opened->value("value", Json("failed")) == Json(nullptr) &&
                      (*app)->wait_for_json(
                          [](const Json& line) {
                            return line.value("webview", "") == "editor-1" && line.contains("report") &&
                                   line["report"].value("event", "") == "loaded";
                          },
                          e2e::answer_limit, from);
  if (!loaded) {
    std::fprintf(stderr, "the project's editor page did not load\n%s\n", (*app)->transcript().c_str());
    return std::nullopt;
  }
  // The script runs unwrapped here, because run_in_page takes a function body and hands back its
  // value under "value".
  auto outcome = (*app)->run_in_page("editor-1", measuring_script, script_limit);
  if (!outcome || !outcome->contains("value")) {
    std::fprintf(stderr, "the editor page's script failed: %s\n",
                 outcome ? outcome->dump().c_str() : outcome.error().c_str());
    return std::nullopt;
  }
  // The runtime's address is known only from the app's standard error, so it is read from there
  // after the script has finished.
  return Run{(*outcome)["value"], connections_of(diagnostic_address((*app)->error_output()))};
}

std::optional<Run> straight_to_the_runtime(const e2e::XSession& x, const std::filesystem::path& folder,
                                           const std::filesystem::path& script) {
  auto runtime = editor_protocol_test::stand_in_session(folder / "Plain.ufo", "plain");
  const std::string address = runtime.address.href();
  auto app = e2e::AppProcess::start({VANTO_PLAIN_WEBKIT, {address, script.string()}, x.display(), folder / "home"});
  if (!app || !(*app)->wait_ready()) {
    std::fprintf(stderr, "plain_webkit did not get ready\n");
    return std::nullopt;
  }
  // The first JSON line on plain_webkit's output that has a "small" key is taken as the script's
  // figures.
  auto figures = (*app)->wait_for_json([](const Json& line) { return line.contains("small"); }, script_limit);
  if (!figures) {
    std::fprintf(stderr, "plain_webkit's script gave no figures\n%s\n", (*app)->transcript().c_str());
    return std::nullopt;
  }
  return Run{*figures, connections_of(address)};
}

// Each run's figures, to take the median over the runs.
struct Summary {
  std::vector<double> small, big, posts, concurrent;
  std::size_t connections = 0;

  void add(const Run& run) {
    small.push_back(run.figures["small"].get<double>());
    big.push_back(run.figures["big"].get<double>());
    posts.push_back(run.figures["posts"].get<double>());
    // A run's concurrent rounds are reduced to their median first, and the report then takes the
    // median of these per-run medians.
    concurrent.push_back(median(numbers(run.figures["concurrent"])));
    // This is overwritten on each add, so the report shows the last run's connection count, not a
    // total.
    connections = run.connections;
  }
};

}  // namespace

bool run_page_level(const PageLevelCounts& counts, const std::filesystem::path& summary) {
  test_support::TempDir folder;
  auto x = e2e::XSession::start(folder.path() / "x");
  if (!x) {
    std::fprintf(stderr, "%s\n", x.error().c_str());
    return false;
  }
  const auto script = folder.path() / "measure.js";
  // The temporary stream is flushed and closed at the end of this statement, before any
  // plain_webkit starts. Every direct run reads this one file.
  std::ofstream(script) << plain_script();

  Summary relay, direct;
  for (int round = 0; round < counts.rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      // Even rounds run the relay first and odd rounds run direct first. In round 0, side 0 gives
      // true == true, which is the relay. In round 1, side 0 gives true == false, which is direct.
      const bool relay_turn = (side == 0) == (round % 2 == 0);
      // Each run gets a fresh folder, such as relay-0 or direct-1, so no home, runtime or project
      // is shared between runs.
      const auto place = folder.path() / ((relay_turn ? "relay-" : "direct-") + std::to_string(round));
      auto run = relay_turn ? through_the_relay(**x, place) : straight_to_the_runtime(**x, place, script);
      // One failed run ends the benchmark before anything is printed or appended.
      if (!run) return false;
      (relay_turn ? relay : direct).add(*run);
    }
  }
  bench::print_header(
      "page level, WebKitGTK under Xvfb: fetch in an editor web view (relay) against plain_webkit with "
      "the page from the runtime (direct), medians of " +
          std::to_string(counts.rounds) + " rounds",
      "relay", "direct");
  // Only this line carries the connection counts; the lines after it pass 0 for both sides.
  print_line({"500 sequential small GETs, mean", median(relay.small), median(direct.small), "ms", relay.connections,
              direct.connections, page_budget});
  print_line({"50 sequential GETs of 1 MiB, mean", median(relay.big), median(direct.big), "ms", 0, 0, page_budget});
  print_line(
      {"50 sequential POSTs of 1 MiB, mean", median(relay.posts), median(direct.posts), "ms", 0, 0, page_budget});
  print_line({"64 concurrent x 8 small GETs, median round", median(relay.concurrent), median(direct.concurrent), "ms",
              0, 0, page_budget});
  // The ratio is of the two medians. The spread is taken from the per-run figures, and a failure
  // to append is ignored.
  const auto summarize = [&](const std::string& figure, const std::vector<double>& through,
                             const std::vector<double>& straight) {
    (void)bench::append_summary_row(
        summary, bench::ratio_row(figure, "the same fetches in plain_webkit, page loaded from the stand-in runtime",
                                  median(through) / median(straight),
                                  "rounds " + bench::ratio_spread(through, straight), page_budget));
  };
  summarize("editor relay small GET, from a page", relay.small, direct.small);
  summarize("editor relay 1 MiB GET, from a page", relay.big, direct.big);
  summarize("editor relay 1 MiB POST, from a page", relay.posts, direct.posts);
  summarize("editor relay 64 concurrent, from a page", relay.concurrent, direct.concurrent);
  return true;
}

}  // namespace relay_bench
