#pragma once

// The `vanto-editor` scheme: the road between a local project's editor page
// and its runtime.

#include <memory>

#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/http/client.hpp"

namespace editor_protocol {

inline constexpr const char* scheme = "vanto-editor";

// The editor transport: no system proxy, no redirects followed, no time limit.
support::Result<std::shared_ptr<support::http::Client>> build_editor_transport();

// The gate for every request of the scheme.
void accept_editor_request(const std::shared_ptr<support::http::Client>& transport, const framework::App& app,
                           const framework::Label& webview, framework::SchemeRequest request,
                           framework::SchemeResponder responder);

}  // namespace editor_protocol
