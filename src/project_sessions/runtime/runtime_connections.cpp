/*
 * Works out the connection budget from the soft descriptor limit and builds the settings that
 * every runtime exchange uses. runtime_exchange_settings reads the limit again on each call, so a
 * client built after the limit changes gets the new budget. The three helpers that end sessions
 * fetch the editor transport from the app's shared state, and do nothing when that state or its
 * transport is missing.
 */
#include "project_sessions/runtime/runtime_connections.hpp"

#include <algorithm>

namespace project_sessions {

namespace {

EditorTransport editor_transport_of(const framework::App& app) {
  const auto connections = app.state<RuntimeConnections>();
  return connections ? connections->editor_transport : nullptr;
}

// Read when the limit cannot be: the soft limit desktop sessions give.
constexpr rlim_t usual_descriptor_limit = 1024;
// The numbers of the budget, as runtime_connections.hpp argues them.
constexpr std::size_t runtime_share_divisor = 8;
constexpr std::size_t least_runtime_connections = 16;
constexpr std::size_t most_runtime_connections = 256;

}  // namespace

RuntimeConnectionBudget runtime_connection_budget(rlim_t descriptor_limit) {
  // Far past any budget that matters, and within what libcurl takes (a long).
  constexpr rlim_t largest_counted = rlim_t{1} << 30;
  // Capping before halving keeps RLIM_INFINITY within range. At a limit of 1,024 the half is 512,
  // the total is 512 and the per-runtime share is 512 / 8 = 64.
  const auto half = static_cast<std::size_t>(std::min(descriptor_limit, largest_counted) / 2);
  // A limit below 32 would give a total under 16. The floor keeps the total at least one runtime's
  // smallest share.
  const std::size_t total = std::max(half, least_runtime_connections);
  return {.per_runtime = std::clamp(total / runtime_share_divisor, least_runtime_connections, most_runtime_connections),
          .total = total};
}

RuntimeConnectionBudget runtime_connection_budget() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return runtime_connection_budget(usual_descriptor_limit);
  return runtime_connection_budget(limit.rlim_cur);
}

support::http::ClientSettings runtime_exchange_settings(std::size_t kept_connections) {
  const RuntimeConnectionBudget budget = runtime_connection_budget();
  return {.proxy = support::http::ProxyMode::none,
          .total_time_limit = std::nullopt,
          .trusted_certificates = std::nullopt,
          .max_idle_connections = kept_connections,
          .default_accept = false,
          .direct_hosts = {},
          .max_connections_per_host = budget.per_runtime,
          .max_total_connections = budget.total};
}

void end_editor_relays(const framework::App& app, const framework::Label& editor) {
  if (const auto transport = editor_transport_of(app)) transport->cancel(editor);
}

void close_idle_runtime_connections(const framework::App& app) {
  if (const auto transport = editor_transport_of(app)) transport->close_idle_connections();
}

void end_editor_transport(const framework::App& app) {
  if (const auto transport = editor_transport_of(app)) transport->shut_down();
}

}  // namespace project_sessions
