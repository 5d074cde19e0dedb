/*
 * Wraps libsodium's original-alphabet base64 conversion, checking the bytes before decoding and
 * sizing each output buffer from the input length.
 */
#include "support/text/base64.hpp"

#include <sodium.h>

#include <algorithm>

namespace support::text {

namespace {

bool is_base64_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

}  // namespace

support::Result<std::string> decode_base64(std::string_view text) {
  // libsodium (1.0.18) reads every byte past ASCII as some digit; only the
  // placement of "=" is left to it.
  if (!std::ranges::all_of(text, is_base64_byte)) return support::fail("it is not valid base64");
  // Four characters give at most three bytes, so 8 characters get 6 bytes plus 3 spare; length
  // then reports how many were actually written.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  const int outcome = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
  // An end pointer short of the text's end means characters were left unread, so trailing text
  // fails like a decoding error.
  if (outcome != 0 || end != text.data() + text.size()) return support::fail("it is not valid base64");
  bytes.resize(length);
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  // The encoded length counts the terminating zero that sodium_bin2base64 writes, which is why one
  // byte is trimmed afterwards.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

}  // namespace support::text
