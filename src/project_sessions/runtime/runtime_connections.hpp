#pragma once

// The editor transport's exchanges with the runtimes and the connections it
// keeps to them, as the paths that end sessions see them.
//
// A session's end cancels the relays its editor page still has under way
// (the transport's group of the page's label): each is answered 502 at
// once, whether the runtime would ever answer or not, so no page request
// outlives its session. The relay hands its exchange over under the map's
// lock (editor_protocol/editor_relay.hpp), so a cancel made once the session
// is out of the map finds every one of them.
//
// The transport keeps idle connections for the next relay. When a runtime
// ends, the connections kept to it would stay half open in this process;
// so the paths that end a session close the kept connections once its
// runtime has been stopped. Connections to runtimes still running are
// closed with them and are opened again by their next relay.
//
// The program's exit ends the transport itself: every relay still under way
// is answered 502, and its I/O threads end.

#include <cstddef>
#include <memory>

#include "framework/app.hpp"
#include "framework/labels.hpp"
#include "support/http/async_client.hpp"

namespace project_sessions {

// The editor transport, the one client the editor scheme relays through.
using EditorTransport = std::shared_ptr<support::http::AsyncClient>;

// The most connections the editor transport opens to one runtime at once.
// Each relay a page has pending holds one, and a runtime that stops
// answering would otherwise take a descriptor for every request its page
// goes on making, until no other task of the program can open a file, a pipe
// or a socket. Past the limit a relay waits for a free connection, holding
// no descriptor; another runtime's relays do not wait for it. An editor page
// has up to 64 requests under way at once, so a page that works keeps far
// below it: each of the transport's I/O threads (at most four) may open 64
// to one runtime, the whole of a page's burst however it spreads over them.
// Three runtimes at the limit still leave room under an unraised soft limit
// of 1,024 for the rest of the program.
inline constexpr std::size_t runtime_connection_limit = 256;

// How every exchange with a runtime goes, the editor transport's and each
// command's own (runtime_client.hpp) alike: never through the system proxy
// (the runtimes listen on loopback), redirects come back as answers, no time
// limit (a runtime takes as long as its work takes), no Accept header of its
// own, so the runtime sees only what the page or command sent, and at most
// runtime_connection_limit connections to one runtime.
support::http::ClientSettings runtime_exchange_settings(std::size_t kept_connections);

// Shared state: the transport the editor scheme relays through.
struct RuntimeConnections {
  EditorTransport editor_transport;
};

// Cancels the relays of the editor web view `editor` under way; nothing
// without the shared state. Returns at once. Any thread.
void end_editor_relays(const framework::App& app, const framework::Label& editor);

// Closes the editor transport's idle connections; nothing without the
// shared state. Any thread.
void close_idle_runtime_connections(const framework::App& app);

// At the program's exit: every relay under way answered 502, every
// connection closed, the transport's I/O threads ended; later relays are
// answered 502 at once. BLOCKING until those threads have ended.
void end_editor_transport(const framework::App& app);

}  // namespace project_sessions
