#include "support/http/message.hpp"

#include <algorithm>

namespace support::http {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<std::string_view> Response::first_header(std::string_view name) const {
  const auto found =
      std::ranges::find_if(headers, [name](const Header& header) { return same_header_name(header.name, name); });
  if (found == headers.end()) return std::nullopt;
  return std::string_view(found->value);
}

}  // namespace support::http
