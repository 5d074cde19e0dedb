/*
 * Header lookups: names compare ASCII case-insensitively, and the first match in list order wins.
 */
#include "support/http/message.hpp"

#include <algorithm>

#include "support/text/ascii.hpp"

namespace support::http {

bool same_header_name(std::string_view a, std::string_view b) { return text::equals_ignoring_ascii_case(a, b); }

const Header* first_named_header(const std::vector<Header>& headers, std::string_view name) {
  const auto found =
      std::ranges::find_if(headers, [name](const Header& header) { return same_header_name(header.name, name); });
  return found == headers.end() ? nullptr : &*found;
}

std::optional<std::string_view> Response::first_header(std::string_view name) const {
  const Header* found = first_named_header(headers, name);
  if (found == nullptr) return std::nullopt;
  // The view borrows the stored value, so it stays valid only while the response's headers are
  // unchanged.
  return std::string_view(found->value);
}

}  // namespace support::http
