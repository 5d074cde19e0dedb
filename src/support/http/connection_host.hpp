#pragma once

// The host an exchange's connection goes to, as its caps count it: the
// URL's host name, in lower case, and port (the scheme's when the URL names
// none), "127.0.0.1:8080" or "[::1]:443". The URL is read as libcurl reads
// the request's (its own parser, with the same flags), so that an exchange
// counted here is the one libcurl connects. Nothing for a URL libcurl would
// refuse: such an exchange fails before it connects.

#include <optional>
#include <string>

namespace support::http {

std::optional<std::string> connection_host(const std::string& url);

}  // namespace support::http
