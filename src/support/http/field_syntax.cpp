/*
 * Checks header names one character at a time against the token set, and checks values for CR, LF
 * and NUL.
 */
#include "support/http/field_syntax.hpp"

#include <algorithm>

namespace support::http {

namespace {

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

bool is_field_name(std::string_view name) { return !name.empty() && std::ranges::all_of(name, is_token_char); }

bool is_safe_field_value(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; the bare literal would stop before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace support::http
