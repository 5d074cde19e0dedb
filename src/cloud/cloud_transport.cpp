#include "cloud/cloud_transport.hpp"

namespace cloud {

namespace {

// Idle connections kept to the service: a cloud editor page's requests come
// in bursts much like a local editor's, at one host.
constexpr std::size_t kept_connections = 16;

}  // namespace

support::http::ClientSettings cloud_transport_settings() {
  return {.proxy = support::http::ProxyMode::system,
          .total_time_limit = std::nullopt,
          .trusted_certificates = std::nullopt,
          .max_idle_connections = kept_connections,
          .default_accept = false,
          .direct_hosts = {"localhost", "127.0.0.0/8", "::1"}};
}

support::Result<CloudTransport> build_cloud_transport() {
  return support::http::Client::create(cloud_transport_settings());
}

support::Result<CloudTransport> shared_cloud_transport(const framework::App& app) {
  auto transport = app.state<support::http::Client>();
  if (!transport) return support::fail("the cloud transport is missing");
  return transport;
}

}  // namespace cloud
