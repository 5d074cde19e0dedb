#pragma once

// The cloud transport: the one HTTP client for the cloud service, shared by
// the `vanto-cloud` scheme and the cloud commands.
//
// It follows the system proxy (http_proxy, https_proxy, all_proxy, no_proxy)
// but always reaches loopback directly: a site on this machine is allowed
// over plain http, and its credential must not travel to a proxy in clear.
// It follows no redirect (a 3xx comes back as it is), has no time limit (a
// sign-in or a slow answer is waited for), and checks TLS certificates
// against the system's store.

#include <memory>

#include "framework/app.hpp"
#include "support/http/client.hpp"

namespace cloud {

using CloudTransport = std::shared_ptr<support::http::Client>;

support::http::ClientSettings cloud_transport_settings();

support::Result<CloudTransport> build_cloud_transport();

// The one the application holds (start-up manages it as shared state), or
// "the cloud transport is missing". Any thread.
support::Result<CloudTransport> shared_cloud_transport(const framework::App& app);

}  // namespace cloud
