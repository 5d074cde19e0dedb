#pragma once

// The origin gate a custom scheme puts every request through: the request
// passes when its address belongs to the scheme's origin
// (is_scheme_origin_url; an address that does not parse does not) and its
// first "origin" header, the name in any letter case, when it has one, is
// byte for byte "<scheme>://localhost" or "http://<scheme>.localhost". Only
// the first such header counts; nothing is trimmed and no case folded.
// Pure; any thread.

#include <string_view>

#include "framework/scheme.hpp"

namespace framework {

bool passes_scheme_origin_gate(const SchemeRequest& request, std::string_view scheme);

}  // namespace framework
