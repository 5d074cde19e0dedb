#include "cloud/cloud_scheme.hpp"

namespace cloud {

support::Result<std::shared_ptr<support::http::Client>> build_cloud_transport() {
  return support::http::Client::create({.proxy = support::http::ProxyMode::system,
                                        .total_time_limit = std::nullopt,
                                        .trusted_certificates = std::nullopt});
}

void accept_cloud_request(const std::shared_ptr<support::http::Client>&, const framework::App&,
                          const framework::Label&, framework::SchemeRequest, framework::SchemeResponder responder) {
  // The cloud side is not in place yet: every request is unavailable.
  responder.respond({.status = 503, .headers = {}, .body = {}});
}

}  // namespace cloud
