#include "cloud/cloud_transport.hpp"

namespace cloud {

support::http::ClientSettings cloud_transport_settings() {
  return {.proxy = support::http::ProxyMode::system,
          .direct_hosts = {"localhost", "127.0.0.0/8", "::1"},
          .total_time_limit = std::nullopt,
          .trusted_certificates = std::nullopt};
}

support::Result<std::shared_ptr<support::http::Client>> build_cloud_transport() {
  return support::http::Client::create(cloud_transport_settings());
}

}  // namespace cloud
