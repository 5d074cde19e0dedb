#pragma once

// The origin of a custom scheme's pages, in the two forms a page can see it:
// "<scheme>://localhost", and the loopback form "http://<scheme>.localhost"
// that some engines give the same pages. Pure; any thread.
//
// is_scheme_origin_url: no port (the parser drops a default one), an empty
// user name and no password, and one of those two scheme-and-host pairs,
// compared as the parser gives them (it lower-cases an http host, but keeps
// a custom scheme's host as written).

#include <string_view>

#include "support/url/url.hpp"

namespace framework {

bool is_scheme_origin_url(const support::url::Url& url, std::string_view scheme);

}  // namespace framework
