#include "support/http/request_checks.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace support::http {

namespace {

// RFC 9110 token characters, which method and field names are made of.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::ranges::all_of(text, is_token_char); }

bool is_safe_field_value(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

Status check_request(const Request& request) {
  if (!is_token(request.method)) return fail("The HTTP method \"" + request.method + "\" is not a valid token.");
  if (request.url.find('\0') != std::string::npos) return fail("The URL contains a NUL character.");
  for (const Header& header : request.headers) {
    if (!is_token(header.name)) return fail("The header name \"" + header.name + "\" is not a valid token.");
    if (!is_safe_field_value(header.value))
      return fail("The value of header \"" + header.name + "\" contains a line break or NUL character.");
  }
  if (request.method == "HEAD" && !request.body.empty()) return fail("A HEAD request cannot carry a body.");
  return ok();
}

}  // namespace support::http
