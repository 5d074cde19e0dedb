#pragma once

// Letter case of ASCII letters only; every other byte, including each byte
// of a non-ASCII character, is left as it is.

#include <string>
#include <string_view>

namespace support::text {

constexpr char to_ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_ascii_lower(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace support::text
