/*
 * Replaces a response with an empty 502 when any of its headers could not be carried; otherwise
 * passes it through unchanged.
 */
#include "framework/scheme.hpp"

#include <algorithm>

#include "support/http/field_syntax.hpp"

namespace framework {

SchemeResponse carriable_answer(SchemeResponse response) {
  const auto carriable = [](const support::http::Header& header) {
    return support::http::is_field_name(header.name) && support::http::is_safe_field_value(header.value);
  };
  if (std::ranges::all_of(response.headers, carriable)) return response;
  return status_only(502);
}

}  // namespace framework
