/*
 * Applies the single-character ASCII lowering to whole strings and to case-blind comparison.
 */
#include "support/text/ascii.hpp"

#include <algorithm>

namespace support::text {

std::string to_ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = to_ascii_lower(c);
  return lowered;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Views of unequal length compare false before any byte is lowered.
  return std::ranges::equal(a, b, [](char x, char y) { return to_ascii_lower(x) == to_ascii_lower(y); });
}

}  // namespace support::text
