/*
 * Admits a scheme request when its URL parses to the scheme's origin and its first origin header,
 * if any, equals one of the two origin strings.
 */
#include "framework/scheme_request_gate.hpp"

#include <string>

#include "framework/scheme_origin.hpp"
#include "support/http/message.hpp"
#include "support/url/url.hpp"

namespace framework {

bool passes_scheme_origin_gate(const SchemeRequest& request, std::string_view scheme) {
  const auto url = support::url::Url::parse(request.uri);
  if (!url || !is_scheme_origin_url(*url, scheme)) return false;
  const support::http::Header* origin = support::http::first_named_header(request.headers, "origin");
  // With no origin header, the address check alone decides.
  if (origin == nullptr) return true;
  return origin->value == std::string(scheme) + "://localhost" ||
         origin->value == "http://" + std::string(scheme) + ".localhost";
}

}  // namespace framework
