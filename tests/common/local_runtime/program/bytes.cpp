/*
 * Converts bytes to lower-case hexadecimal and back, and writes a whole buffer to a descriptor;
 * from_hex leans on digit_value for each character, and write_all loops over raw write() until
 * nothing is left.
 */
#include "bytes.hpp"

#include <unistd.h>

#include <cerrno>

namespace stand_in {

namespace {

// Any character that is not a hexadecimal digit gives -1, which from_hex takes as a refusal.
int digit_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    // High half first, so the byte 0xA7 gives "a7".
    hex += digits[value >> 4];
    hex += digits[value & 0x0f];
  }
  return hex;
}

std::optional<std::string> from_hex(std::string_view hex) {
  // An odd length cannot be whole pairs, so "abc" is refused before any digit is read.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = digit_value(hex[at]);
    const int low = digit_value(hex[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>((high << 4) | low);
  }
  return bytes;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero return also counts as failure, so the loop cannot spin on a descriptor that accepts
    // nothing.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace stand_in
