/*
 * Keeps the table of special schemes and their default ports, and answers lookups with a linear,
 * exact, case-sensitive match. It relies on the record storing the scheme in lower case, so "HTTP"
 * is not found.
 */
#include "support/url/record.hpp"

#include <array>

namespace support::url::detail {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};

// "file" is special but has no default port.
constexpr std::array<SpecialScheme, 6> special_schemes{{
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
    {"ftp", 21},
    {"file", std::nullopt},
}};

const SpecialScheme* find_special(std::string_view scheme) {
  for (const SpecialScheme& special : special_schemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) { return find_special(scheme) != nullptr; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* special = find_special(scheme);
  // Both "file" and any non-special scheme give none.
  return special ? special->port : std::nullopt;
}

}  // namespace support::url::detail
