/*
 * Validates a request before it is sent and returns the first fault found, checked in this order:
 * method, URL, each header's name then value, then a HEAD body.
 */
#include "support/http/request_checks.hpp"

#include <string>

#include "support/http/field_syntax.hpp"

namespace support::http {

Status check_request(const Request& request) {
  // A method is a token, as a field name is.
  if (!is_field_name(request.method)) return fail("The HTTP method \"" + request.method + "\" is not a valid token.");
  if (request.url.find('\0') != std::string::npos) return fail("The URL contains a NUL character.");
  for (const Header& header : request.headers) {
    if (!is_field_name(header.name)) return fail("The header name \"" + header.name + "\" is not a valid token.");
    if (!is_safe_field_value(header.value))
      return fail("The value of header \"" + header.name + "\" contains a line break or NUL character.");
  }
  // The comparison is case-sensitive, so only the exact method "HEAD" is refused a body.
  if (request.method == "HEAD" && !request.body.empty()) return fail("A HEAD request cannot carry a body.");
  return ok();
}

}  // namespace support::http
