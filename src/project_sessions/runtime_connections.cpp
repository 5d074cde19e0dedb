/*
 * Closes the editor transport's idle connections, doing nothing when the shared state or its
 * transport is missing.
 */
#include "project_sessions/runtime_connections.hpp"

namespace project_sessions {

void close_idle_runtime_connections(const framework::App& app) {
  const auto connections = app.state<RuntimeConnections>();
  if (!connections || !connections->editor_transport) return;
  connections->editor_transport->close_idle_connections();
}

}  // namespace project_sessions
