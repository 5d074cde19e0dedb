/*
 * Checks the configured update key through two layers of base64. The outer text must decode to a
 * comment line and then a single key line, and that key line must decode to 42 bytes that start
 * with "Ed".
 */
#include "configuration/generator/minisign_key.hpp"

#include "support/text/base64.hpp"

namespace configuration::generator {

support::Status check_minisign_public_key(const std::string& text) {
  auto decoded = support::text::decode_base64(text);
  if (!decoded) return support::fail("is not standard base64");
  const std::string& file = *decoded;
  const auto first_end = file.find('\n');
  if (first_end == std::string::npos || !file.starts_with("untrusted comment: ")) {
    return support::fail("does not decode to a minisign public-key file (no comment line)");
  }
  const std::string key_line = file.substr(first_end + 1);
  // The key line must hold exactly one newline, at its end.
  if (!key_line.ends_with('\n') || key_line.find('\n') != key_line.size() - 1) {
    return support::fail("does not decode to a minisign public-key file (its key line must end the file)");
  }
  auto key = support::text::decode_base64(key_line.substr(0, key_line.size() - 1));
  if (!key || key->size() != 42 || !key->starts_with("Ed")) {
    return support::fail("does not decode to a minisign Ed25519 public key of 42 bytes");
  }
  return {};
}

}  // namespace configuration::generator
