/*
 * Checks a parsed URL against a custom scheme's two origin forms, refusing any port, user name,
 * password or missing host.
 */
#include "framework/scheme_origin.hpp"

#include <string>

namespace framework {

bool is_scheme_origin_url(const support::url::Url& url, std::string_view scheme) {
  if (url.port()) return false;
  if (!url.username().empty()) return false;
  if (url.password()) return false;
  const auto host = url.host();
  if (!host) return false;
  if (url.scheme() == scheme) return *host == "localhost";
  if (url.scheme() == "http") return *host == std::string(scheme) + ".localhost";
  return false;
}

}  // namespace framework
