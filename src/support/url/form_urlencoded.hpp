#pragma once

// application/x-www-form-urlencoded, the body of an HTML form post and the
// query string of a form get: "name=value&name=value".

#include <string>
#include <utility>
#include <vector>

namespace support::url {

// Keeps ASCII letters, digits and * - . _ ; a space becomes '+'; every other
// byte of the UTF-8 text becomes '%' and two upper-case hex digits.
std::string form_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace support::url
