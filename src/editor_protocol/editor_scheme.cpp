#include "editor_protocol/editor_scheme.hpp"

#include <cstddef>
#include <utility>

#include "editor_protocol/bare_status.hpp"
#include "editor_protocol/editor_relay.hpp"
#include "window_vocabulary/editor_origin.hpp"
#include "window_vocabulary/labels.hpp"

namespace editor_protocol {

support::Result<std::shared_ptr<support::http::AsyncClient>> build_editor_transport() {
  return support::http::AsyncClient::create({.proxy = support::http::ProxyMode::none,
                                        .total_time_limit = std::nullopt,
                                        .trusted_certificates = std::nullopt,
                                        .max_idle_connections = editor_kept_connections,
                                        .default_accept = false});
}

void accept_editor_request(const std::shared_ptr<support::http::AsyncClient>& transport, const framework::App& app,
                           const framework::Label& webview, framework::SchemeRequest request,
                           framework::SchemeResponder responder) {
  if (!window_vocabulary::is_editor_label(webview) || !is_allowed_editor_request(request)) {
    responder.respond(bare_status(403));
    return;
  }
  relay_editor_request(app, webview, transport, std::move(request), std::move(responder));
}

}  // namespace editor_protocol
