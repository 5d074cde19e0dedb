#pragma once

// The `vanto-cloud` scheme: the cloud editor's files and its API and image
// requests.

#include <memory>

#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/http/client.hpp"

namespace cloud {

inline constexpr const char* scheme = "vanto-cloud";

// The cloud transport: the system proxy honoured, no redirects followed, no time limit.
support::Result<std::shared_ptr<support::http::Client>> build_cloud_transport();

// The gate for every request of the scheme.
void accept_cloud_request(const std::shared_ptr<support::http::Client>& transport, const framework::App& app,
                          const framework::Label& webview, framework::SchemeRequest request,
                          framework::SchemeResponder responder);

}  // namespace cloud
