#pragma once

// The parts of one HTTP exchange as the rest of the program sees them: plain
// values with no trace of the library that moves the bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support::http {

struct Header {
  std::string name;
  std::string value;

  friend bool operator==(const Header&, const Header&) = default;
};

struct Request {
  std::string method;           // any token: GET, POST, PROPFIND, X-CUSTOM...
  std::string url;              // absolute http:// or https:// URL
  std::vector<Header> headers;  // sent in this order
  std::string body;             // bytes, sent as given
};

struct Response {
  int status = 0;
  std::vector<Header> headers;  // in the order received, repeated names kept
  std::string body;             // bytes, never decoded

  // The value of the first header with this name, compared ASCII
  // case-insensitively.
  std::optional<std::string_view> first_header(std::string_view name) const;
};

// ASCII case-insensitive equality, as header names compare.
bool same_header_name(std::string_view a, std::string_view b);

// The first header with this name (same_header_name), or null.
const Header* first_named_header(const std::vector<Header>& headers, std::string_view name);

}  // namespace support::http
