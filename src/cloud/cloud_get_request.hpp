#pragma once

// The request the router's rewrites and the cloud commands hand to
// send_cloud_request for a GET of their own. Pure; any thread.

#include <string_view>

#include "framework/scheme.hpp"

namespace cloud {

// A GET of `path_and_query` with no headers and no body under the scheme's
// origin.
framework::SchemeRequest cloud_get_request(std::string_view path_and_query);

}  // namespace cloud
