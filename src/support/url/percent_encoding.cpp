/*
 * Classifies bytes against each encode set, writes "%XX" escapes and decodes them again. Encoding
 * works byte by byte, so a multi-byte UTF-8 character becomes one escape per byte. Decoding checks
 * nothing beyond the two hex digits, so the bytes it yields need not be valid UTF-8.
 */
#include "support/url/percent_encoding.hpp"

#include <optional>

namespace support::url::detail {

namespace {

bool contains(std::string_view bytes, unsigned char byte) {
  return bytes.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

bool is_in_encode_set(unsigned char byte, EncodeSet set) {
  // Bytes below 0x20 and bytes from 0x7F upward are in every set. For example, 0xC3 is always
  // written as "%C3".
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return contains(" \"<>`", byte);
    case EncodeSet::query:
      return contains(" \"#<>", byte);
    case EncodeSet::special_query:
      return contains(" \"#<>'", byte);
    case EncodeSet::path:
      return contains(" \"#<>?^`{}", byte);
    case EncodeSet::userinfo:
      return contains(" \"#<>?^`{}/:;=@[\\]|", byte);
  }
  // This is reached only when `set` holds a value outside the enumerators, and such a byte is
  // escaped.
  return true;
}

void append_percent_byte(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += '%';
  // The high nibble comes first. For byte 0x2F, 0x2 gives '2' and 0xF gives 'F', so the result is
  // "%2F".
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

void append_percent_encoded(std::string& out, char byte, EncodeSet set) {
  const auto value = static_cast<unsigned char>(byte);
  if (is_in_encode_set(value, set)) {
    append_percent_byte(out, value);
  } else {
    out += byte;
  }
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (char byte : text) append_percent_encoded(out, byte, set);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two characters after it. "%zz" and a trailing "%4" are copied as they are.
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::optional<int> high = hex_value(text[i + 1]);
      const std::optional<int> low = hex_value(text[i + 2]);
      if (high && low) {
        // For "%2F" this gives 2*16 + 15 = 47, which is '/'. The loop then skips both digits.
        out += static_cast<char>(*high * 16 + *low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace support::url::detail
