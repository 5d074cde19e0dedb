#include "editor_protocol/editor_scheme.hpp"

namespace editor_protocol {

support::Result<std::shared_ptr<support::http::Client>> build_editor_transport() {
  return support::http::Client::create({.proxy = support::http::ProxyMode::none,
                                        .total_time_limit = std::nullopt,
                                        .trusted_certificates = std::nullopt});
}

void accept_editor_request(const std::shared_ptr<support::http::Client>&, const framework::App&,
                           const framework::Label&, framework::SchemeRequest, framework::SchemeResponder responder) {
  // The relay to the runtime is not in place yet: every request is unavailable.
  responder.respond({.status = 503, .headers = {}, .body = {}});
}

}  // namespace editor_protocol
