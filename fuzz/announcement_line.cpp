// The runtime's first line, any bytes. Each of the three kinds of line must
// get the answer the reader promises: a refusal line as it is, an address
// line either a loopback http address with a port and the root path or one
// of the known error texts, and anything else the "unexpected" text with the
// line.

#include "project_sessions/runtime/announcement_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace {

using project_sessions::address_prefix;
using project_sessions::invalid_address_text;
using project_sessions::unexpected_response_text;

constexpr std::array<std::string_view, 9> address_errors = {
    invalid_address_text,
    "relative URL without a base",
    "empty host",
    "invalid port number",
    "invalid IPv4 address",
    "invalid IPv6 address",
    "invalid domain character",
    "invalid international domain name",
    "URLs more than 4 GB are not supported",
};

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_runtime_address(const support::url::Url& url) {
  return url.scheme() == "http" && url.host() == "127.0.0.1" && url.port().has_value() && url.path() == "/" &&
         !url.query().has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto answer = project_sessions::parse_announcement_line(line);

  if (line.starts_with("Project could not be created:") || line.starts_with("Project could not be opened:")) {
    fuzz::require(!answer && answer.error() == line, "a refusal line is the error, whole");
    return 0;
  }
  if (!line.starts_with(address_prefix)) {
    fuzz::require(!answer && answer.error() == std::string(unexpected_response_text) + std::string(line),
                  "any other line is unexpected, quoted whole");
    return 0;
  }

  if (answer) {
    fuzz::require(is_runtime_address(*answer),
                  "an accepted address is http on 127.0.0.1 with a port, path / and no query");
  } else {
    fuzz::require(std::find(address_errors.begin(), address_errors.end(), answer.error()) != address_errors.end(),
                  "a refused address gets the invalid-address text or the URL parser's own");
  }
  // The URL parser strips ASCII blanks itself, so on ASCII text the reader's
  // own trimming must not change what the address is.
  const std::string_view rest = line.substr(address_prefix.size());
  if (is_ascii(rest)) {
    const auto direct = support::url::Url::parse(rest);
    const bool acceptable = direct && is_runtime_address(*direct);
    fuzz::require(acceptable == answer.has_value(), "the address is judged as the URL parser reads it");
    if (acceptable) fuzz::require(direct->href() == answer->href(), "the accepted address is the one written");
  }
  return 0;
}
