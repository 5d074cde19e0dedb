#pragma once

// Which addresses and names belong to the cloud side. Pure; any thread.
//
// is_cloud_origin_url: no port (the parser drops a default one), an empty
// user name and no password, and either "vanto-cloud" with host "localhost"
// or "http" with host "vanto-cloud.localhost", compared as the parser gives
// them (it lower-cases an http host, but keeps a vanto-cloud host as written).
//
// is_valid_project_uid: 1 to 64 bytes, each an ASCII letter, digit, "-" or
// "_"; any other byte, non-ASCII ones included, disqualifies it.

#include <string_view>

#include "support/url/url.hpp"

namespace cloud {

inline constexpr const char* scheme = "vanto-cloud";
// The scheme's origin as its pages, and the requests made on their behalf,
// write it.
inline constexpr std::string_view custom_scheme_origin = "vanto-cloud://localhost";

bool is_cloud_origin_url(const support::url::Url& url);

bool is_valid_project_uid(std::string_view uid);

}  // namespace cloud
