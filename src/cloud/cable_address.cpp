/*
 * Makes the live-connection address by joining "/cable" onto the site, then swapping the scheme to
 * wss or ws; either step failing gives none.
 */
#include "cloud/cable_address.hpp"

namespace cloud {

std::optional<support::url::Url> cable_address(const support::url::Url& site) {
  auto cable = site.join("/cable");
  if (!cable) return std::nullopt;
  if (!cable->set_scheme(cable->scheme() == "https" ? "wss" : "ws")) return std::nullopt;
  return std::move(*cable);
}

}  // namespace cloud
