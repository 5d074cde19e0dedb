#pragma once

// One step of a strict UTF-8 decoder, shared by validation, lossy decoding
// and whitespace trimming. Internal to support/text.

#include <cstddef>
#include <string_view>

namespace support::text::detail {

struct Utf8Sequence {
  char32_t code_point;  // meaningful only when valid
  std::size_t length;   // bytes consumed; at least 1 whenever bytes remain
  bool valid;
};

// Decodes the sequence starting at `position` (which must be inside
// `bytes`). An invalid sequence's length is its maximal subpart: the longest
// run of bytes that starts a well-formed sequence, or 1 when the first byte
// starts none. Replacing each such run by one U+FFFD is the practice that
// Unicode recommends and WHATWG's decoder follows.
inline Utf8Sequence decode_utf8_sequence(std::string_view bytes, std::size_t position) {
  const auto byte_at = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  const unsigned char lead = byte_at(position);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t needed = 0;
  char32_t code_point = 0;
  // The first continuation byte's range is narrowed for the leads where the
  // lead alone cannot rule out overlongs, surrogates or values past U+10FFFF.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07u;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {0, 1, false};
  }

  std::size_t length = 1;
  for (; needed > 0; --needed, ++length) {
    const std::size_t index = position + length;
    if (index >= bytes.size()) return {0, length, false};
    const unsigned char next = byte_at(index);
    if (next < lower || next > upper) return {0, length, false};
    code_point = (code_point << 6) | (next & 0x3Fu);
    lower = 0x80;
    upper = 0xBF;
  }
  return {code_point, length, true};
}

}  // namespace support::text::detail
