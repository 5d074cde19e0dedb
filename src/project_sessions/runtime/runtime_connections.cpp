#include "project_sessions/runtime/runtime_connections.hpp"

namespace project_sessions {

namespace {

EditorTransport editor_transport_of(const framework::App& app) {
  const auto connections = app.state<RuntimeConnections>();
  return connections ? connections->editor_transport : nullptr;
}

}  // namespace

support::http::ClientSettings runtime_exchange_settings(std::size_t kept_connections) {
  return {.proxy = support::http::ProxyMode::none,
          .total_time_limit = std::nullopt,
          .trusted_certificates = std::nullopt,
          .max_idle_connections = kept_connections,
          .default_accept = false,
          .direct_hosts = {},
          .max_connections_per_host = runtime_connection_limit};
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
