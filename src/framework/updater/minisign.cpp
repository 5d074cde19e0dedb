/*
 * Parses minisign public key and signature files and checks signatures with libsodium. Both
 * parsers split the text with lines_of, decode the base64 lines and slice the decoded bytes into
 * the fixed-size fields. verify_minisign hashes the content with BLAKE2b-512 for a prehashed
 * signature and hands the result to verify_minisign_message, which checks the key id, then the
 * Ed25519 signature, then the global signature over the trusted comment.
 */
#include "framework/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/updater/base64.hpp"
#include "framework/updater/sodium_library.hpp"

namespace framework::updater {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// 2 algorithm bytes, 8 key id bytes and 32 key bytes make 42; with a 64-byte signature instead,
// 74.
constexpr std::size_t public_key_bytes = 2 + 8 + 32;
constexpr std::size_t signature_bytes = 2 + 8 + 64;

// The fixed layouts above hold only if libsodium's sizes match them.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_BYTES == 64);
// crypto_generichash_BYTES_MAX is 64, so a MinisignHash holds the full BLAKE2b-512 output.
static_assert(std::tuple_size_v<MinisignHash> == crypto_generichash_BYTES_MAX);

// The file's lines without their line endings; a final line break does not
// start another line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // Examples: "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b"; empty text gives no
  // lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Copies exactly N bytes, so from must hold at least N; the callers check the decoded length
// first.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<unsigned char, N>& to) {
  std::copy_n(reinterpret_cast<const unsigned char*>(from.data()), N, to.begin());
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

support::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  const auto refuse = [](std::string_view reason) {
    return support::fail("The public key is not a minisign public key: " + std::string(reason) + ".");
  };
  const std::vector<std::string_view> lines = lines_of(file_text);
  // The count is exact, so a text with an extra blank line at its end ("...\n\n") has three lines
  // and is refused.
  if (lines.size() != 2) return refuse("it must have two lines, a comment and the key");
  if (!lines[0].starts_with(untrusted_prefix)) return refuse("its first line must start with \"untrusted comment: \"");
  auto decoded = decode_base64(lines[1]);
  if (!decoded) return refuse("its key line: " + decoded.error());
  if (decoded->size() != public_key_bytes)
    return refuse("its key line holds " + std::to_string(decoded->size()) + " bytes instead of 42");
  if (!decoded->starts_with("Ed")) return refuse("its algorithm is not Ed25519 (\"Ed\")");
  MinisignPublicKey key;
  // Bytes 2 to 9 are the key id; substr(10) leaves the 32 key bytes, since the length was checked
  // to be 42.
  copy_bytes(std::string_view(*decoded).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*decoded).substr(10), key.key);
  return key;
}

support::Result<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  const auto refuse = [](std::string_view reason) {
    return support::fail("The signature is not a minisign signature: " + std::string(reason) + ".");
  };
  const std::vector<std::string_view> lines = lines_of(file_text);
  if (lines.size() != 4) return refuse("it must have four lines");
  if (!lines[0].starts_with(untrusted_prefix)) return refuse("its first line must start with \"untrusted comment: \"");
  if (!lines[2].starts_with(trusted_prefix)) return refuse("its third line must start with \"trusted comment: \"");

  auto decoded = decode_base64(lines[1]);
  if (!decoded) return refuse("its signature line: " + decoded.error());
  if (decoded->size() != signature_bytes)
    return refuse("its signature line holds " + std::to_string(decoded->size()) + " bytes instead of 74");
  auto global = decode_base64(lines[3]);
  if (!global) return refuse("its global signature line: " + global.error());
  // The global signature line holds the bare 64 signature bytes, with no algorithm or key id
  // before them.
  if (global->size() != crypto_sign_BYTES)
    return refuse("its global signature line holds " + std::to_string(global->size()) + " bytes instead of 64");

  MinisignSignature signature;
  // Only these two bytes tell the forms apart, and they are not covered by any signature.
  const std::string_view algorithm = std::string_view(*decoded).substr(0, 2);
  if (algorithm == "Ed") {
    signature.algorithm = MinisignAlgorithm::legacy;
  } else if (algorithm == "ED") {
    signature.algorithm = MinisignAlgorithm::prehashed;
  } else {
    return refuse("its algorithm is neither \"Ed\" nor \"ED\"");
  }
  copy_bytes(std::string_view(*decoded).substr(2, 8), signature.key_id);
  copy_bytes(std::string_view(*decoded).substr(10), signature.signature);
  // lines_of already removed any "\r", so the comment holds only the text after the prefix.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  copy_bytes(*global, signature.global_signature);
  return signature;
}

std::string key_id_text(const MinisignKeyId& key_id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Walks the bytes from last to first, so the last byte gives the first two digits: an id whose
  // last byte is 0x7A and first byte is 0x4B reads "7A...4B".
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    // The high four bits pick the first digit, the low four the second; 0x7A gives "7" then "A".
    text += digits[*byte >> 4];
    text += digits[*byte & 0x0F];
  }
  return text;
}

support::Status verify_minisign(std::string_view data, const MinisignSignature& signature,
                                const MinisignPublicKey& key) {
  // A legacy signature is checked over the data itself, with no hashing.
  if (signature.algorithm == MinisignAlgorithm::legacy) return verify_minisign_message(data, signature, key);
  TRY(ensure_sodium_initialized());
  MinisignHash hash{};
  // Unkeyed BLAKE2b (null key, length 0) with a 64-byte output.
  crypto_generichash(hash.data(), hash.size(), bytes_of(data), data.size(), nullptr, 0);
  return verify_minisign_message(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()), signature,
                                 key);
}

support::Status verify_minisign_message(std::string_view message, const MinisignSignature& signature,
                                        const MinisignPublicKey& key) {
  TRY(ensure_sodium_initialized());
  // The key id is compared first, so a signature from another key is reported as such rather than
  // as a mismatch.
  if (signature.key_id != key.key_id) {
    return support::fail("The signature was made with the key id " + key_id_text(signature.key_id) +
                         ", not with the trusted public key's key id " + key_id_text(key.key_id) + ".");
  }
  // The form's two bytes are not signed: a prehashed signature relabelled
  // as legacy verifies over content that is the BLAKE2b-512 hash of the
  // signed file. No installer is 64 bytes long, so such content is refused.
  if (signature.algorithm == MinisignAlgorithm::legacy && message.size() == crypto_generichash_BYTES_MAX)
    return support::fail("The signature does not match the signed content.");
  // crypto_sign_verify_detached returns 0 only when the signature is valid for this message and
  // key.
  if (crypto_sign_verify_detached(signature.signature.data(), bytes_of(message), message.size(), key.key.data()) != 0)
    return support::fail("The signature does not match the signed content.");

  // The 64 signature bytes followed by the trusted comment text, the exact message the global
  // signature covers.
  std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  signed_comment += signature.trusted_comment;
  // Checked only after the content signature passed, so an altered comment on a valid signature
  // gets its own error.
  if (crypto_sign_verify_detached(signature.global_signature.data(), bytes_of(signed_comment), signed_comment.size(),
                                  key.key.data()) != 0) {
    return support::fail("The signature's trusted comment does not match its global signature.");
  }
  return support::ok();
}

}  // namespace framework::updater
