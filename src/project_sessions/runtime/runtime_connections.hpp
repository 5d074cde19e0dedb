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

#include <sys/resource.h>

#include <cstddef>
#include <memory>

#include "framework/app.hpp"
#include "framework/labels.hpp"
#include "support/http/async_client.hpp"

namespace project_sessions {

// The editor transport, the one client the editor scheme relays through.
using EditorTransport = std::shared_ptr<support::http::AsyncClient>;

// The connections the editor transport may hold open to the runtimes: one
// budget for all of them together, taken from the descriptors the program
// may hold, and a share of it for each runtime. Each relay a page has
// pending holds a connection, a descriptor, and a runtime that stops
// answering would otherwise take one for every request its page goes on
// making, as would every other runtime that stops, until no other task of
// the program can open a file, a pipe or a socket. Past either cap a relay
// waits for a free connection, holding no descriptor.
//
// The runtimes get half the soft descriptor limit in force (after the raise
// at start-up, support/process/descriptor_limit.hpp); the other half is kept
// for everything else: the files, pipes and dialogs of commands, a new
// runtime's pipes, the cloud transport's connections, WebKit's and GTK's own
// descriptors in this process, which grow with every window. Only the total
// keeps descriptors for all that, however many runtimes stop answering.
//
// A runtime's share is an eighth of the total, so that eight runtimes fit at
// their share at once, and while fewer hold all theirs, a newly opened
// project's relays still find connections. At the common limit of 1,024 an
// eighth is 64, the most requests an editor page has under way at once, so a
// page that works never waits for a connection there. The share is at least
// 16, whatever the limit, and at most 256: a runtime is started under the
// soft limit the program was started with, commonly 1,024, and more
// connections to it would cost the runtime its own descriptors, not help
// the page. Both caps hold for the transport as a whole, over all its I/O
// threads (support/http/async_client.hpp); the connections it keeps idle
// for reuse, 64 at most, come on top.
//
// With eight runtimes holding all their connections (under a limit of 256
// or more; fewer where the share is at its floor) the total is taken: any
// further relay, a new project's too, waits without a socket until
// connections come free (a session's end cancels its relays and gives its
// share back), and then the relays sent first to runtimes below their share
// go first. None fails for it, and commands, opens and everything else
// still get their descriptors.
struct RuntimeConnectionBudget {
  std::size_t per_runtime = 0;
  std::size_t total = 0;
};

// The budget under a soft descriptor limit of `descriptor_limit`
// (RLIM_INFINITY allowed).
RuntimeConnectionBudget runtime_connection_budget(rlim_t descriptor_limit);

// The budget under the soft descriptor limit in force now; the limit of
// 1,024 when it cannot be read.
RuntimeConnectionBudget runtime_connection_budget();

// How every exchange with a runtime goes, the editor transport's and each
// command's own (runtime_client.hpp) alike: never through the system proxy
// (the runtimes listen on loopback), redirects come back as answers, no time
// limit (a runtime takes as long as its work takes), no Accept header of its
// own, so the runtime sees only what the page or command sent, and at most
// the connections runtime_connection_budget() allows now, to one runtime and
// to all of them (only the editor transport's exchanges count them).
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
