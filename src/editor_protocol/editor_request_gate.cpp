#include "editor_protocol/editor_request_gate.hpp"

#include <string_view>

#include "support/http/message.hpp"
#include "support/url/url.hpp"
#include "window_vocabulary/editor_origin.hpp"

namespace editor_protocol {

namespace {

constexpr std::string_view origin_header = "origin";
constexpr std::string_view custom_scheme_origin = "vanto-editor://localhost";
constexpr std::string_view loopback_form_origin = "http://vanto-editor.localhost";

}  // namespace

bool is_allowed_editor_request(const framework::SchemeRequest& request) {
  const auto url = support::url::Url::parse(request.uri);
  if (!url || !window_vocabulary::is_editor_origin_url(*url)) return false;
  for (const auto& header : request.headers) {
    if (!support::http::same_header_name(header.name, origin_header)) continue;
    // Only the first counts, byte for byte: nothing trimmed, no case folded.
    return header.value == custom_scheme_origin || header.value == loopback_form_origin;
  }
  return true;
}

}  // namespace editor_protocol
