#pragma once

// The editor transport's kept connections to the runtimes.
//
// The transport keeps idle connections for the next relay. When a runtime
// ends, the connections kept to it stay half open in this process until a
// later relay happens to reuse the transfer that holds them, which may be
// never; so the paths that end a session close the kept connections once
// its runtime has been stopped. Connections to runtimes still running are
// closed with them and are opened again by their next relay.

#include <memory>

#include "framework/app.hpp"
#include "support/http/client.hpp"

namespace project_sessions {

// Shared state: the transport the editor scheme relays through.
struct RuntimeConnections {
  std::shared_ptr<support::http::Client> editor_transport;
};

// Closes the editor transport's idle connections; nothing without the
// shared state. Any thread.
void close_idle_runtime_connections(const framework::App& app);

}  // namespace project_sessions
