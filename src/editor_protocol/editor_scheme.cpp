/*
 * Builds the shared editor transport and gates each request of the editor scheme. A requester
 * whose label is not an editor label, or a request that fails the origin gate, gets a bare 403.
 * Any other request goes on to relay_editor_request together with the transport.
 */
#include "editor_protocol/editor_scheme.hpp"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>

#include "editor_protocol/editor_relay.hpp"
#include "framework/scheme.hpp"
#include "window_vocabulary/editor_origin.hpp"
#include "window_vocabulary/labels.hpp"

namespace editor_protocol {

// hardware_concurrency may return 0, and the clamp then gives one thread; a 32-core machine gets
// four.
std::size_t editor_io_threads() { return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4); }

support::Result<project_sessions::EditorTransport> build_editor_transport() {
  return support::http::AsyncClient::create(project_sessions::runtime_exchange_settings(editor_kept_connections),
                                            editor_io_threads());
}

void accept_editor_request(const project_sessions::EditorTransport& transport, const framework::App& app,
                           const framework::Label& webview, framework::SchemeRequest request,
                           framework::SchemeResponder responder) {
  if (!window_vocabulary::is_editor_label(webview) || !is_allowed_editor_request(request)) {
    responder.respond(framework::status_only(403));
    return;
  }
  relay_editor_request(app, webview, transport, std::move(request), std::move(responder));
}

}  // namespace editor_protocol
