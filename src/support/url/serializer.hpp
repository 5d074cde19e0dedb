#pragma once

// A parsed URL back to text.

#include <string>

#include "support/url/record.hpp"

namespace support::url::detail {

std::string serialize_href(const UrlRecord& url);

// "scheme://host[:port]" for http, https, ws, wss and ftp, and for a blob
// URL that wraps an http(s) URL; "null" for every other URL, whose origin
// is unique to it.
std::string serialize_origin(const UrlRecord& url);

}  // namespace support::url::detail
