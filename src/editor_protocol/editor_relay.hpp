#pragma once

// The relay of one editor request to its project's runtime, for each
// request the gate lets through (editor_scheme.hpp):
//   1. the live session of the requesting editor web view is looked up under
//      the map's lock and its runtime's address copied
//      (runtime_address.hpp); none, or a poisoned lock: 503;
//   2. the request for that address (relay_exchange.hpp) is handed to the
//      shared editor transport, still under the lock (a hand-over in memory:
//      the transport's I/O threads do the network work), in the group of
//      the requester's label; then the lock is released;
//   3. the I/O thread that ran the exchange answers when it ends: the
//      runtime's status, its passed headers and its whole body; a failed
//      exchange, a body cut short included: 502; a passed header HTTP
//      cannot carry (a CR, LF or NUL in its value) makes it a bare 502, as
//      every scheme answer is held to (framework/scheme.hpp).
//   A page that gives the request up first (a fetch aborted, the page gone,
//   as the platform tells: framework/request_abandonment.hpp) cancels the
//   exchange: one still waiting for a connection is never sent; one sent
//   closes its connection to the runtime once the page's give-ups have
//   settled (support/http/async_client.hpp), and its bodies go; the 502 that
//   follows reaches nobody.
// Every request is answered exactly once; the scheme's own answers are bare
// statuses. Bodies are held whole and moved from the page's request to the
// transport and from the runtime's answer to the responder, never copied.
//
// Nothing holds a thread while it waits. The lock is tried where the gate
// runs (the UI thread), which never waits for it: only when another holds it
// (open_project does, for up to 45 s) does the relay become a task, which is
// suspended until the lock's release (support/tasks/with_lock.hpp). A runtime
// slow to answer, or never answering, costs its exchanges a socket each on
// the I/O threads.
//
// Because the hand-over happens under the map's lock, a session's end, which
// takes the session out of the map first and then cancels its group
// (project_sessions/runtime/runtime_connections.hpp), finds every exchange its page
// started: each is answered 502 at once, whether its runtime ever answers.

#include <memory>

#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"

namespace editor_protocol {

// Returns at once; the answer comes through the responder.
void relay_editor_request(const framework::App& app, framework::Label requester,
                          project_sessions::EditorTransport transport, framework::SchemeRequest request,
                          framework::SchemeResponder responder);

}  // namespace editor_protocol
