#pragma once

// The address of the cloud service's live connection, given to the cloud
// editor page: "/cable" on the site's host and port, the site's own path,
// query and fragment dropped, "wss" for an https site and "ws" for any other.
// None when the address cannot be made. Pure; any thread.

#include <optional>

#include "support/url/url.hpp"

namespace cloud {

std::optional<support::url::Url> cable_address(const support::url::Url& site);

}  // namespace cloud
