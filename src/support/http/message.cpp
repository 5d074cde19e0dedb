#include "support/http/message.hpp"

#include <algorithm>

#include "support/text/ascii.hpp"

namespace support::http {

bool same_header_name(std::string_view a, std::string_view b) { return text::equals_ignoring_ascii_case(a, b); }

std::optional<std::string_view> Response::first_header(std::string_view name) const {
  const auto found =
      std::ranges::find_if(headers, [name](const Header& header) { return same_header_name(header.name, name); });
  if (found == headers.end()) return std::nullopt;
  return std::string_view(found->value);
}

}  // namespace support::http
