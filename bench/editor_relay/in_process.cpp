#include "in_process.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/editor_sessions/stand_in_session.hpp"
#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/temp_dir.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "figures.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "summary_table.hpp"
#include "support/json.hpp"

namespace relay_bench {

namespace {

using bench::median;
using bench::p99;
using bench::print_line;

// What the relay may add to a request made inside the process: a small
// request pays for the hand-over to one of the transport's I/O threads and
// back, large bodies only for what is moved, never copied.
constexpr double small_budget = 1.5;
constexpr double concurrent_budget = 1.5;
constexpr double large_get_budget = 1.2;
constexpr double large_post_budget = 1.1;
// Pending relays a runtime never answers, and how many more threads the
// program may have while they wait. Three quarters of the connections that
// runtime may have (at most 256: one page's burst left), so that relayed
// requests to it still find a connection while they wait.
int pending_relay_count() {
  const std::size_t per_runtime = project_sessions::runtime_connection_budget().per_runtime;
  return static_cast<int>(per_runtime - per_runtime / 4);
}
constexpr long pending_thread_leeway = 2;

using Clock = std::chrono::steady_clock;
using support::http::AsyncClient;
using support::http::Client;

constexpr std::size_t small_size = 256;
constexpr std::size_t large_size = 1024 * 1024;
// The idle connections an HTTP client keeps by default.
constexpr std::size_t default_kept = 16;

// The first request that failed, for the message at the end.
std::mutex failure_mutex;
std::string first_failure;

bool note(bool answered, const std::string& what) {
  if (answered) return true;
  std::lock_guard lock(failure_mutex);
  if (first_failure.empty()) first_failure = what;
  return false;
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The transport the editor scheme uses; a phase may swap it.
struct TransportSlot {
  std::mutex mutex;
  std::shared_ptr<AsyncClient> client;

  std::shared_ptr<AsyncClient> get() {
    std::lock_guard lock(mutex);
    return client;
  }
  void set(std::shared_ptr<AsyncClient> next) {
    std::lock_guard lock(mutex);
    client = std::move(next);
  }
};

// The direct side's client: the relay's settings, blocking on the caller's thread.
std::shared_ptr<Client> client_keeping(std::size_t kept) {
  auto made = Client::create(project_sessions::runtime_exchange_settings(kept));
  return made ? *made : nullptr;
}

// The shipped transport but for the connections it keeps.
std::shared_ptr<AsyncClient> transport_keeping(std::size_t kept) {
  auto made =
      AsyncClient::create(project_sessions::runtime_exchange_settings(kept), editor_protocol::editor_io_threads());
  return made ? *made : nullptr;
}

// The shell's side: the editor scheme and a session map, on the headless platform.
class RelayApp {
 public:
  bool start() {
    auto shipped = editor_protocol::build_editor_transport();
    if (!shipped) return false;
    slot_->set(*shipped);
    framework::Builder builder;
    if (!builder.manage(sessions_)) return false;
    builder.register_scheme(editor_protocol::scheme,
                            [slot = slot_](const framework::App& app, const framework::Label& webview,
                                           framework::SchemeRequest request, framework::SchemeResponder responder) {
                              editor_protocol::accept_editor_request(slot->get(), app, webview, std::move(request),
                                                                     std::move(responder));
                            });
    if (!app_.start(std::move(builder), test_support::minimal_context({"launcher"}))) return false;
    framework::WebviewConfig config;
    config.label = "editor-1";
    config.url = app_.platform().app_page_url("editor.html");
    return app_.app().window("launcher")->add_child(std::move(config), {0, 0}, {800, 600}).has_value();
  }

  TransportSlot& transport() { return *slot_; }

  void put_session(project_sessions::LocalSession session) {
    auto map = sessions_->lock();
    (*map)->erase("launcher");
    (*map)->emplace("launcher", std::move(session));
  }
  void drop_session() { (*sessions_->lock())->erase("launcher"); }

  // One request of editor-1, as its page would make it; its answer to come.
  std::future<framework::SchemeResponse> start(const std::string& method, const std::string& path,
                                               std::string body = {}) {
    auto pending = app_.platform().request(
        "editor-1", editor_protocol::scheme,
        {.method = method, .uri = "vanto-editor://localhost" + path, .headers = {}, .body = std::move(body)});
    if (pending) return std::move(*pending);
    std::promise<framework::SchemeResponse> refused;
    refused.set_value({.status = 0, .headers = {}, .body = {}});
    return refused.get_future();
  }

  // BLOCKING: the same, waited for.
  framework::SchemeResponse send(const std::string& method, const std::string& path, std::string body) {
    return start(method, path, std::move(body)).get();
  }

 private:
  test_support::HeadlessApp app_;
  std::shared_ptr<project_sessions::LocalSessionMap> sessions_ = std::make_shared<project_sessions::LocalSessionMap>();
  std::shared_ptr<TransportSlot> slot_ = std::make_shared<TransportSlot>();
};

// The connections a runtime accepted, not counting the one that asks.
std::size_t connections_of(const std::string& address) {
  auto asking = client_keeping(1);
  auto answer = asking->send({.method = "GET", .url = address + "connections", .headers = {}, .body = {}});
  if (!answer) return 0;
  auto parsed = support::parse_json(answer->body);
  if (!parsed) return 0;
  return parsed->value("accepted", std::size_t{1}) - 1;
}

// Two fresh runtimes for one phase: the relay's, in the session map, and
// the direct side's, with a client of its own.
class Phase {
 public:
  Phase(RelayApp& app, const std::filesystem::path& folder)
      : app_(app),
        direct_(editor_protocol_test::stand_in_session(folder / "direct.ufo", "direct")),
        direct_client_(client_keeping(64)) {
    auto relayed = editor_protocol_test::stand_in_session(folder / "relay.ufo", "editor-1");
    relay_address_ = relayed.address.href();
    app_.put_session(std::move(relayed));
  }
  ~Phase() { app_.drop_session(); }

  bool relay(const std::string& method, const std::string& path, std::string body, std::size_t expected) {
    const auto answer = app_.send(method, path, std::move(body));
    return note(answer.status == 200 && answer.body.size() == expected,
                "relayed " + method + " " + path + ": " + std::to_string(answer.status) + ", " +
                    std::to_string(answer.body.size()) + " bytes");
  }
  bool direct(const std::string& method, const std::string& path, std::string body, std::size_t expected,
              bool to_relayed_runtime = false) {
    const std::string runtime = to_relayed_runtime ? relay_address_ : direct_.address.href();
    auto answer = direct_client_->send(
        {.method = method, .url = runtime + path.substr(1), .headers = {}, .body = std::move(body)});
    if (!answer) return note(false, "direct " + method + " " + path + ": " + answer.error());
    return note(answer->status == 200 && answer->body.size() == expected,
                "direct " + method + " " + path + ": " + std::to_string(answer->status) + ", " +
                    std::to_string(answer->body.size()) + " bytes");
  }

  std::size_t relay_connections() const { return connections_of(relay_address_); }
  std::size_t direct_connections() const { return connections_of(direct_.address.href()); }

 private:
  RelayApp& app_;
  project_sessions::LocalSession direct_;
  std::shared_ptr<Client> direct_client_;
  std::string relay_address_;
};

struct Timings {
  std::vector<double> relay;
  std::vector<double> direct;
  bool ok = true;
};

// Each request once through the relay and once directly, alternating which
// goes first, so that both sides meet the same machine.
Timings interleaved(Phase& phase, int count, const std::string& method, const std::string& path,
                    const std::string& body, std::size_t expected) {
  Timings timings;
  for (int i = 0; i < count && timings.ok; ++i) {
    for (int side = 0; side < 2; ++side) {
      const bool relay_turn = (side == 0) == (i % 2 == 0);
      const auto start = Clock::now();
      const bool answered =
          relay_turn ? phase.relay(method, path, body, expected) : phase.direct(method, path, body, expected);
      (relay_turn ? timings.relay : timings.direct).push_back(milliseconds_since(start));
      timings.ok = timings.ok && answered;
    }
  }
  return timings;
}

// `requesters` threads, each sending `each` requests one after another, all
// started together: the time until the last is answered.
double burst(int requesters, int each, const std::function<bool()>& one_request, std::atomic<bool>& ok) {
  std::latch go(requesters + 1);
  std::vector<std::thread> threads;
  for (int r = 0; r < requesters; ++r) {
    threads.emplace_back([&] {
      go.arrive_and_wait();
      for (int i = 0; i < each; ++i)
        if (!one_request()) ok = false;
    });
  }
  go.arrive_and_wait();
  const auto start = Clock::now();
  for (std::thread& thread : threads) thread.join();
  return milliseconds_since(start);
}

constexpr const char* direct_baseline = "the same requests straight to the stand-in runtime";

// The summary row of a sequence timed request by request: the median ratio
// and the ratio of the 99th percentiles.
void summarize(const std::filesystem::path& summary, const std::string& figure, const Timings& timings, double budget) {
  char spread[32];
  std::snprintf(spread, sizeof(spread), "p99 %.2fx", p99(timings.relay) / p99(timings.direct));
  (void)bench::append_summary_row(
      summary,
      bench::ratio_row(figure, direct_baseline, median(timings.relay) / median(timings.direct), spread, budget));
}

bool report_sequential(RelayApp& app, const std::filesystem::path& folder, const InProcessCounts& counts,
                       const std::filesystem::path& summary) {
  {
    Phase phase(app, folder);
    const Timings small = interleaved(phase, counts.small_gets, "GET", "/small", "", small_size);
    if (!small.ok) return false;
    const std::string what = std::to_string(counts.small_gets) + " sequential small GETs";
    print_line({what + ", median", median(small.relay), median(small.direct), "ms", phase.relay_connections(),
                phase.direct_connections(), small_budget});
    print_line({what + ", p99", p99(small.relay), p99(small.direct), "ms", 0, 0, 0});
    summarize(summary, "editor relay small GET, in process", small, small_budget);
  }
  const std::string large_body(large_size, 'u');
  {
    Phase phase(app, folder);
    const Timings gets = interleaved(phase, counts.large_transfers, "GET", "/big", "", large_size);
    if (!gets.ok) return false;
    print_line({std::to_string(counts.large_transfers) + " GETs of 1 MiB, median", median(gets.relay),
                median(gets.direct), "ms", phase.relay_connections(), phase.direct_connections(), large_get_budget});
    summarize(summary, "editor relay 1 MiB GET, in process", gets, large_get_budget);
  }
  {
    Phase phase(app, folder);
    const Timings posts = interleaved(phase, counts.large_transfers, "POST", "/small", large_body, small_size);
    if (!posts.ok) return false;
    print_line({std::to_string(counts.large_transfers) + " POSTs of 1 MiB, median", median(posts.relay),
                median(posts.direct), "ms", phase.relay_connections(), phase.direct_connections(), large_post_budget});
    summarize(summary, "editor relay 1 MiB POST, in process", posts, large_post_budget);
  }
  return true;
}

// The burst through the transport in use; `kept`, when not 0, names the
// connections it keeps. With `summary` empty the burst is reported on its
// own line only.
bool report_concurrent(RelayApp& app, const std::filesystem::path& folder, const InProcessCounts& counts,
                       std::size_t kept, const std::filesystem::path& summary) {
  Phase phase(app, folder);
  std::atomic<bool> ok{true};
  std::vector<double> relay, direct;
  for (int round = 0; round < counts.concurrent_rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const bool relay_turn = (side == 0) == (round % 2 == 0);
      const auto one = [&] {
        return relay_turn ? phase.relay("GET", "/small", "", small_size)
                          : phase.direct("GET", "/small", "", small_size);
      };
      (relay_turn ? relay : direct).push_back(burst(counts.requesters, counts.requests_per_requester, one, ok));
    }
  }
  if (!ok) return false;
  std::string what = std::to_string(counts.requesters) + " concurrent x " +
                     std::to_string(counts.requests_per_requester) + " small GETs";
  if (kept != 0) what += ", " + std::to_string(kept) + " kept";
  print_line({what + ", median round", median(relay), median(direct), "ms", phase.relay_connections(),
              phase.direct_connections(), summary.empty() ? 0 : concurrent_budget});
  if (!summary.empty()) {
    (void)bench::append_summary_row(
        summary, bench::ratio_row("editor relay " + std::to_string(counts.requesters) + " concurrent, in process",
                                  direct_baseline, median(relay) / median(direct),
                                  "rounds " + bench::ratio_spread(relay, direct), concurrent_budget));
  }
  return true;
}

// Small GETs one after another, relayed and straight to the relayed
// runtime in turns; none when one failed.
std::optional<Timings> small_gets_to_relayed_runtime(Phase& phase) {
  constexpr int count = 500;
  Timings timings;
  for (int i = 0; i < count; ++i) {
    for (const bool relay_turn : {i % 2 == 0, i % 2 != 0}) {
      const auto start = Clock::now();
      const bool answered = relay_turn ? phase.relay("GET", "/small", "", small_size)
                                       : phase.direct("GET", "/small", "", small_size, true);
      if (!answered) return std::nullopt;
      (relay_turn ? timings.relay : timings.direct).push_back(milliseconds_since(start));
    }
  }
  return timings;
}

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Relays the runtime accepts and never answers: the program's threads are
// counted before and once every one has reached the runtime, and relayed
// small GETs are timed before and while they wait; the session's end (its
// transport group cancelled, as the shell's close does) answers them all.
bool report_pending(RelayApp& app, const std::filesystem::path& folder, const std::filesystem::path& summary) {
  Phase phase(app, folder);
  const auto idle = small_gets_to_relayed_runtime(phase);
  if (!idle) return false;
  // Each pending relay then opens a connection of its own, which the runtime counts.
  app.transport().get()->close_idle_connections();
  const std::size_t connected = phase.relay_connections();
  const long before = threads_of_this_process();
  const int pending_relays = pending_relay_count();
  std::vector<std::future<framework::SchemeResponse>> pending;
  for (int i = 0; i < pending_relays; ++i) pending.push_back(app.start("GET", "/never?n=" + std::to_string(i)));
  // Each count is itself a connection the runtime accepts.
  std::size_t counts = 0;
  const auto arrived = [&] { return phase.relay_connections() - connected - ++counts; };
  const auto give_up = Clock::now() + std::chrono::seconds(120);
  bool all_arrived = false;
  while (!(all_arrived = arrived() >= static_cast<std::size_t>(pending_relays)) && Clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const long during = threads_of_this_process();
  // The same runtime still answers other requests: what the waiting ones cost them.
  const auto waiting = all_arrived ? small_gets_to_relayed_runtime(phase) : std::nullopt;
  app.transport().get()->cancel("editor-1");
  bool all_answered = true;
  for (auto& request : pending) {
    if (request.wait_for(std::chrono::seconds(60)) != std::future_status::ready || request.get().status != 502)
      all_answered = false;
  }
  if (!note(all_arrived && all_answered, "the pending relays did not all reach the runtime and end 502")) return false;
  if (!waiting) return false;

  const long added = during - before;
  std::printf("  %d pending relays: %ld threads before, %ld while they wait (%+ld; target within %ld)\n",
              pending_relays, before, during, added, pending_thread_leeway);
  std::printf(
      "  small GETs while they wait, median: relayed %.3f ms, straight to that runtime %.3f ms (%.2fx);"
      " before them %.3f ms and %.3f ms (%.2fx)\n",
      median(waiting->relay), median(waiting->direct), median(waiting->relay) / median(waiting->direct),
      median(idle->relay), median(idle->direct), median(idle->relay) / median(idle->direct));
  char result[64];
  std::snprintf(result, sizeof(result), "%+ld threads (%ld -> %ld)", added, before, during);
  char target[32];
  std::snprintf(target, sizeof(target), "within %ld", pending_thread_leeway);
  const std::string figure = "editor relay " + std::to_string(pending_relays) + " pending relays, in process";
  (void)bench::append_summary_row(summary, {.figure = figure,
                                            .baseline = "the program's threads before them",
                                            .result = result,
                                            .spread = "-",
                                            .target = target,
                                            .meets = std::abs(added) <= pending_thread_leeway});
  return true;
}

}  // namespace

bool run_in_process(const InProcessCounts& counts, const std::filesystem::path& summary) {
  test_support::TempDir folder;
  RelayApp app;
  if (!app.start()) {
    std::fprintf(stderr, "the headless application did not start\n");
    return false;
  }
  bench::print_header(
      "in process, headless platform: through vanto-editor (relay) against straight to the runtime (direct)", "relay",
      "direct");
  bool ok = report_sequential(app, folder.path(), counts, summary);
  ok = ok && report_concurrent(app, folder.path(), counts, 0, summary);
  // For sizing the editor transport: the same burst with the client's
  // default, then the shipped transport again.
  const auto shipped = app.transport().get();
  app.transport().set(transport_keeping(default_kept));
  ok = ok && report_concurrent(app, folder.path(), counts, default_kept, {});
  app.transport().set(shipped);
  ok = ok && report_pending(app, folder.path(), summary);
  if (!ok) std::fprintf(stderr, "a request failed or answered wrongly: %s\n", first_failure.c_str());
  return ok;
}

}  // namespace relay_bench
