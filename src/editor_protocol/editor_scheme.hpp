#pragma once

// The `vanto-editor` scheme: the one road between a local project's editor
// page and its project's runtime. The framework hands every request any web
// view makes under the scheme to accept_editor_request, on the UI thread.
//
// The gate answers at once: 403, with no headers and an empty body, unless
// the requester is an editor web view ("editor-…"), the request's address
// belongs to the editor origin (is_editor_origin_url) and its first "origin"
// header, when it has one, is exactly "vanto-editor://localhost" or
// "http://vanto-editor.localhost". A request that passes goes on to the
// relay (editor_relay.hpp), which looks its session up here when the map is
// free and becomes a task of its own, never awaited, when it is not; the
// gate itself does no input or output and never blocks.

#include <cstddef>
#include <memory>

#include "editor_protocol/editor_request_gate.hpp"
#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "support/http/async_client.hpp"
#include "window_vocabulary/editor_origin.hpp"

namespace editor_protocol {

// The scheme's name, as it is registered and as the gate's origin rule reads it.
inline constexpr const char* scheme = window_vocabulary::editor_scheme;

// Idle connections the editor transport keeps to the runtimes, divided
// among its I/O threads. Sized from the relay benchmark (bench/editor_relay):
// with 64 kept, its bursts of 64 concurrent requests open each connection
// about once; with the client's default of 16, every burst closed 48
// connections and opened them again.
inline constexpr std::size_t editor_kept_connections = 64;

// The editor transport's I/O threads: half the machine's cores, one to four.
// Requests are spread by load: one after another they stay on one thread;
// a burst, from one page or several, spreads over them all, where a single
// thread would do the work of every exchange in turn (bench/editor_relay on
// 8 cores: 64 concurrent requests took 2.8 to 3.5 times as long as 64
// threads asking directly with one I/O thread, 1.4 to 2.3 times with four,
// no better with eight). They are started with the transport, so a request
// never adds a thread.
std::size_t editor_io_threads();

// The editor transport, shared by every relay: exchanges driven by I/O
// threads of its own (support/http/async_client.hpp), with the settings of
// every exchange with a runtime (project_sessions::runtime_exchange_settings).
support::Result<project_sessions::EditorTransport> build_editor_transport();

// The gate for every request of the scheme.
void accept_editor_request(const project_sessions::EditorTransport& transport, const framework::App& app,
                           const framework::Label& webview, framework::SchemeRequest request,
                           framework::SchemeResponder responder);

}  // namespace editor_protocol
