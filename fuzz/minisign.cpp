// minisign's files and check, from any bytes. The first byte picks the road:
//   0  the rest as a public key file: one accepted writes back, in minisign's
//      own layout, as a file that reads as the same key;
//   1  the rest as a signature file: likewise, every field kept;
//   2  the rest as signed content: signed here with a fixed key in both
//      forms, the check must pass, and fail with its own reason once the
//      content, the trusted comment or the key id is altered.

#include "framework/updater/minisign.hpp"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace {

using namespace framework::updater;

std::string base64(std::string_view bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

template <std::size_t N>
std::string_view as_text(const std::array<unsigned char, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

std::string key_file(const MinisignPublicKey& key) {
  return "untrusted comment: minisign public key\n" +
         base64("Ed" + std::string(as_text(key.key_id)) + std::string(as_text(key.key))) + "\n";
}

std::string signature_file(const MinisignSignature& signature) {
  const std::string algorithm = signature.algorithm == MinisignAlgorithm::legacy ? "Ed" : "ED";
  return "untrusted comment: signature\n" +
         base64(algorithm + std::string(as_text(signature.key_id)) + std::string(as_text(signature.signature))) +
         "\ntrusted comment: " + signature.trusted_comment + "\n" + base64(as_text(signature.global_signature)) + "\n";
}

bool same(const MinisignSignature& a, const MinisignSignature& b) {
  return a.algorithm == b.algorithm && a.key_id == b.key_id && a.signature == b.signature &&
         a.trusted_comment == b.trusted_comment && a.global_signature == b.global_signature;
}

void check_key_file(std::string_view text) {
  const auto key = parse_minisign_public_key(text);
  if (!key) return;
  const auto again = parse_minisign_public_key(key_file(*key));
  fuzz::require(again && again->key_id == key->key_id && again->key == key->key,
                "a public key written back reads as the same key");
  const std::string id = key_id_text(key->key_id);
  fuzz::require(id.size() == 16 && id.find_first_not_of("0123456789ABCDEF") == std::string::npos,
                "a key id is 16 upper-case hex digits");
}

void check_signature_file(std::string_view text) {
  const auto signature = parse_minisign_signature(text);
  if (!signature) return;
  fuzz::require(signature->trusted_comment.find('\n') == std::string::npos, "a trusted comment is one line");
  // A line read as "x\r" from "x\r\r\n" has no written form that reads back
  // the same: the reader takes "\r\n" as a line ending. Its signature still
  // decides whether it is trusted.
  if (signature->trusted_comment.ends_with('\r')) return;
  const auto again = parse_minisign_signature(signature_file(*signature));
  fuzz::require(again && same(*again, *signature), "a signature written back reads as the same signature");
}

// A key made from a fixed seed: the same on every run, so a finding replays.
struct FixedKey {
  MinisignPublicKey key;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  FixedKey() {
    fuzz::require(sodium_init() >= 0, "libsodium starts");
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    seed.fill(7);
    crypto_sign_seed_keypair(key.key.data(), secret.data(), seed.data());
    key.key_id = {1, 2, 3, 4, 5, 6, 7, 8};
  }
};

MinisignSignature sign(std::string_view content, std::string comment, MinisignAlgorithm algorithm,
                       const FixedKey& key) {
  MinisignSignature signature;
  signature.algorithm = algorithm;
  signature.key_id = key.key.key_id;
  signature.trusted_comment = std::move(comment);
  std::string message(content);
  if (algorithm == MinisignAlgorithm::prehashed) {
    MinisignHash hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                       nullptr, 0);
    message.assign(as_text(hash));
  }
  crypto_sign_detached(signature.signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), key.secret.data());
  const std::string global = std::string(as_text(signature.signature)) + signature.trusted_comment;
  crypto_sign_detached(signature.global_signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(global.data()), global.size(), key.secret.data());
  return signature;
}

void check_verification(std::string_view content) {
  static const FixedKey key;
  std::string comment(content.substr(0, 40));
  for (char& c : comment)
    if (c == '\n' || c == '\r') c = ' ';
  for (const MinisignAlgorithm algorithm : {MinisignAlgorithm::legacy, MinisignAlgorithm::prehashed}) {
    const MinisignSignature made = sign(content, comment, algorithm, key);
    const auto read = parse_minisign_signature(signature_file(made));
    fuzz::require(read && same(*read, made), "a signature file written here reads back");
    if (algorithm == MinisignAlgorithm::legacy && content.size() == crypto_generichash_BYTES_MAX) {
      // Such content could be a prehashed signature's hash: refused by rule.
      fuzz::require(!verify_minisign(content, *read, key.key), "64 bytes under a legacy signature are refused");
      continue;
    }
    fuzz::require(verify_minisign(content, *read, key.key).has_value(), "a true signature passes");

    if (!content.empty()) {
      std::string altered(content);
      altered[altered.size() / 2] = static_cast<char>(altered[altered.size() / 2] ^ 1);
      const auto verdict = verify_minisign(altered, *read, key.key);
      fuzz::require(!verdict && verdict.error() == "The signature does not match the signed content.",
                    "altered content fails as content");
    }
    MinisignSignature other_comment = *read;
    other_comment.trusted_comment += "!";
    const auto comment_verdict = verify_minisign(content, other_comment, key.key);
    fuzz::require(!comment_verdict && comment_verdict.error().find("trusted comment") != std::string::npos,
                  "an altered trusted comment fails as the comment");
    MinisignSignature other_key = *read;
    other_key.key_id[0] ^= 0x80;
    const auto key_verdict = verify_minisign(content, other_key, key.key);
    fuzz::require(!key_verdict && key_verdict.error().find("key id") != std::string::npos,
                  "a signature by another key fails by its key id");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      check_key_file(rest);
      break;
    case 1:
      check_signature_file(rest);
      break;
    default:
      check_verification(rest);
      break;
  }
  return 0;
}
