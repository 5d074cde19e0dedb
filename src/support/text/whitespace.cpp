/*
 * Classifies code points as Unicode white space and trims that white space from both ends of UTF-8
 * text. Both ends are decoded with the shared strict sequence decoder, so trimming stops at the
 * first sequence that is invalid or is not white space.
 */
#include "support/text/whitespace.hpp"

#include "support/text/utf8_sequence.hpp"

namespace support::text {

bool is_unicode_whitespace(char32_t code_point) {
  switch (code_point) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code_point >= 0x2000 && code_point <= 0x200A;
  }
}

namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

}  // namespace

std::string_view trim_whitespace(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    const auto sequence = detail::decode_utf8_sequence(utf8, begin);
    if (!sequence.valid || !is_unicode_whitespace(sequence.code_point)) break;
    begin += sequence.length;
  }

  std::size_t end = utf8.size();
  while (end > begin) {
    // Steps back over continuation bytes, never past begin, to find the lead of the last sequence.
    // For "a\xC2\xA0", end is 3 and start settles on 1; U+00A0 decodes with length 2, so 1+2
    // equals end and end moves to 1. A decode that does not reach exactly to end is a truncated or
    // stray tail and stops the trimming.
    std::size_t start = end - 1;
    while (start > begin && is_continuation_byte(utf8[start])) --start;
    const auto sequence = detail::decode_utf8_sequence(utf8, start);
    if (!sequence.valid || start + sequence.length != end || !is_unicode_whitespace(sequence.code_point)) {
      break;
    }
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace support::text
