/*
 * Walks the name one UTF-8 sequence at a time with ICU's U8_NEXT. It copies the original bytes of
 * each kept character and counts characters, not bytes, toward export_name_limit. Ill-formed
 * sequences and refused characters are skipped without being counted.
 */
#include "project_sessions/saving/export_name_filter.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace project_sessions {

namespace {

bool kept_punctuation(UChar32 c) { return c == ' ' || c == '-' || c == '_' || c == '[' || c == ']' || c == ','; }

bool alphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto category = static_cast<UCharCategory>(u_charType(c));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

std::string export_name_filter(std::string_view name) {
  std::string kept;
  std::size_t count = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  // ICU counts in 32 bits; a name past 2 GiB is cut there.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), INT32_MAX));
  std::int32_t position = 0;
  // Skipped characters do not count, so up to 100 kept characters are gathered however many are
  // dropped before them.
  while (position < length && count < export_name_limit) {
    const std::int32_t start = position;
    UChar32 c = 0;
    U8_NEXT(bytes, position, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence.
    if (c < 0 || !(kept_punctuation(c) || alphanumeric(c))) continue;
    // Copying the bytes as given, rather than re-encoding c, keeps each kept character exactly as
    // it appeared in the name.
    kept.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(position - start)));
    ++count;
  }
  return kept;
}

}  // namespace project_sessions
