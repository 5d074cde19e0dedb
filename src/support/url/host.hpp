#pragma once

// The host of a URL, from the text between "//" (and any "user@") and the
// port or path, to its serialised form.

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::url::detail {

// Special schemes (http, https, ws, wss, ftp, file) get a domain or an IP
// address: "%41.Example" becomes "a.example", "0x7f.1" becomes "127.0.0.1",
// "[0:0::1]" becomes "[::1]". Other schemes get an opaque host, kept as
// written apart from percent-encoding; only bracketed IPv6 is parsed there.
// Host names that need IDNA (any non-ASCII character, or a "xn--" label,
// whose punycode is not checked here) are refused.
Result<std::string> parse_host(std::string_view input, bool special);

}  // namespace support::url::detail
