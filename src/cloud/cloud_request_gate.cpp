#include "cloud/cloud_request_gate.hpp"

#include <string_view>

#include "cloud/cloud_origin.hpp"
#include "support/http/message.hpp"
#include "support/url/url.hpp"
#include "window_vocabulary/labels.hpp"

namespace cloud {

namespace {

constexpr std::string_view origin_header = "origin";
constexpr std::string_view loopback_form_origin = "http://vanto-cloud.localhost";

}  // namespace

bool is_allowed_cloud_request(const framework::Label& requester, const framework::SchemeRequest& request) {
  if (!window_vocabulary::is_cloud_label(requester)) return false;
  const auto url = support::url::Url::parse(request.uri);
  if (!url || !is_cloud_origin_url(*url)) return false;
  for (const auto& header : request.headers) {
    if (!support::http::same_header_name(header.name, origin_header)) continue;
    // Only the first counts, byte for byte: nothing trimmed, no case folded.
    return header.value == custom_scheme_origin || header.value == loopback_form_origin;
  }
  return true;
}

}  // namespace cloud
