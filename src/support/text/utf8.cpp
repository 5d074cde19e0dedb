/*
 * Walks the bytes one UTF-8 sequence at a time with the shared sequence decoder, either stopping
 * at the first invalid one or rebuilding the text with each invalid sequence replaced.
 */
#include "support/text/utf8.hpp"

#include <utility>

#include "support/text/utf8_sequence.hpp"

namespace support::text {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t position = 0;
  while (position < bytes.size()) {
    const auto sequence = detail::decode_utf8_sequence(bytes, position);
    if (!sequence.valid) return false;
    position += sequence.length;
  }
  return true;
}

Result<std::string> require_utf8(std::string bytes) {
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

std::string decode_lossy(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string decoded;
  decoded.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    const auto sequence = detail::decode_utf8_sequence(bytes, position);
    if (sequence.valid) {
      decoded.append(bytes.substr(position, sequence.length));
    } else {
      decoded.append(replacement);
    }
    // The decoder's length is used for invalid sequences too, so each replacement stands for that
    // many bytes; a zero length would stall this loop.
    position += sequence.length;
  }
  return decoded;
}

}  // namespace support::text
