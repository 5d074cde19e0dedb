#include "configuration/generator/minisign_key.hpp"

#include <sodium.h>

namespace configuration::generator {

support::Result<std::string> decode_base64(const std::string& text) {
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return support::fail("is not standard base64");
  }
  bytes.resize(length);
  return bytes;
}

std::string encode_base64(const std::string& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

support::Status check_minisign_public_key(const std::string& text) {
  TRY_ASSIGN(auto file, decode_base64(text));
  const auto first_end = file.find('\n');
  if (first_end == std::string::npos || !file.starts_with("untrusted comment: ")) {
    return support::fail("does not decode to a minisign public-key file (no comment line)");
  }
  const std::string key_line = file.substr(first_end + 1);
  if (!key_line.ends_with('\n') || key_line.find('\n') != key_line.size() - 1) {
    return support::fail("does not decode to a minisign public-key file (its key line must end the file)");
  }
  auto key = decode_base64(key_line.substr(0, key_line.size() - 1));
  if (!key || key->size() != 42 || !key->starts_with("Ed")) {
    return support::fail("does not decode to a minisign Ed25519 public key of 42 bytes");
  }
  return {};
}

}  // namespace configuration::generator
