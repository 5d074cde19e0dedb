#pragma once

// What the runtime's first output line means. Pure; any thread.
//
// - A line beginning "Project could not be created:" or "Project could not
//   be opened:" is the runtime's refusal: the whole line is the error.
// - A line beginning "Vanto local prototype: " carries the address: the rest,
//   without Unicode white space at either end, parsed as an absolute URL. The
//   URL parser's own error text is the answer when that fails. The address
//   must be http on exactly 127.0.0.1 (as the parser writes it, so
//   "127.1" passes) with a port (the parser drops 80, http's default, so 80
//   counts as none), the path "/" and no query; user name, password and
//   fragment are not looked at. Otherwise: "The local process returned an
//   invalid address.".
// - Any other line: "Unexpected response from the local process: <line>".
// The prefixes are matched exactly, letter case included.

#include <string_view>

#include "support/result.hpp"
#include "support/url/url.hpp"

namespace project_sessions {

inline constexpr std::string_view address_prefix = "Vanto local prototype: ";
inline constexpr std::string_view invalid_address_text = "The local process returned an invalid address.";
inline constexpr std::string_view unexpected_response_text = "Unexpected response from the local process: ";

support::Result<support::url::Url> parse_announcement_line(std::string_view line);

}  // namespace project_sessions
