/*
 * Builds a CharsetTable for one Unicode block from ICU's property data. The given name is resolved
 * through ICU's block aliases to the block's value and its long name. The long name gives the
 * title, with underscores as spaces, and the id, in lower case with underscores as hyphens. Every
 * code point is then tested for membership in the block and for being assigned and not a control.
 * Each one kept becomes a tab-separated line of its hexadecimal value, its UTF-8 text and its
 * Unicode name.
 */
#include "unicode_block.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace stand_in {

namespace {

std::string code_point_text(UChar32 c) {
  std::array<char, 16> digits{};
  // At least four upper-case digits: U+0041 gives "0041", U+1F600 gives "1F600".
  std::snprintf(digits.data(), digits.size(), "%04X", static_cast<unsigned>(c));
  return digits.data();
}

std::string utf8_of(UChar32 c) {
  std::array<char, U8_MAX_LENGTH> bytes{};
  int length = 0;
  UBool failed = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(bytes.data()), length, U8_MAX_LENGTH, c, failed);
  // An encoding failure, as for a lone surrogate, leaves the character column empty.
  return failed ? std::string() : std::string(bytes.data(), static_cast<std::size_t>(length));
}

std::string name_of(UChar32 c) {
  std::array<char, 256> name{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, name.data(), name.size(), &status);
  return U_SUCCESS(status) ? std::string(name.data(), static_cast<std::size_t>(length)) : std::string();
}

bool listed(UChar32 c) {
  const auto category = static_cast<UCharCategory>(u_charType(c));
  return category != U_UNASSIGNED && category != U_CONTROL_CHAR;
}

}  // namespace

std::optional<CharsetTable> block_charset(std::string_view block_name) {
  const std::string alias(block_name);
  const int32_t block = u_getPropertyValueEnum(UCHAR_BLOCK, alias.c_str());
  // The No_Block value is refused too, so it never names a set.
  if (block == UCHAR_INVALID_CODE || block == UBLOCK_NO_BLOCK) return std::nullopt;
  const char* long_name = u_getPropertyValueName(UCHAR_BLOCK, block, U_LONG_PROPERTY_NAME);
  if (long_name == nullptr) return std::nullopt;

  CharsetTable table;
  table.title = long_name;
  std::ranges::replace(table.title, '_', ' ');
  table.id = long_name;
  std::ranges::transform(table.id, table.id.begin(), [](char letter) {
    return letter == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  });
  table.tsv = "code point\tcharacter\tname\n";
  // Every code point up to U+10FFFF is tested on each call, not only the block's range.
  for (UChar32 c = 0; c <= UCHAR_MAX_VALUE; ++c) {
    if (u_getIntPropertyValue(c, UCHAR_BLOCK) != block || !listed(c)) continue;
    table.tsv += code_point_text(c) + "\t" + utf8_of(c) + "\t" + name_of(c) + "\n";
  }
  return table;
}

}  // namespace stand_in
