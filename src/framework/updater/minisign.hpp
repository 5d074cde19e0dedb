#pragma once

// minisign's public key and signature files, and the check of a signature.
//
// Public key file (two lines):
//   untrusted comment: <anything>
//   base64( "Ed" | key id (8 bytes) | Ed25519 public key (32 bytes) )
//
// Signature file (four lines):
//   untrusted comment: <anything>
//   base64( algorithm (2 bytes) | key id (8 bytes) | signature (64 bytes) )
//   trusted comment: <text>
//   base64( global signature (64 bytes) )
//
// The algorithm is "Ed" (legacy: Ed25519 over the file's bytes) or "ED"
// (prehashed: Ed25519 over the BLAKE2b-512 hash of the file's bytes). The
// global signature is Ed25519 over the 64 signature bytes followed by the
// trusted comment's text, so that the comment cannot be changed either.
// Lines may end in "\n" or "\r\n"; the last line break may be missing.

#include <array>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace framework::updater {

using MinisignKeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<unsigned char, 32> key{};
};

enum class MinisignAlgorithm { legacy, prehashed };

struct MinisignSignature {
  MinisignAlgorithm algorithm = MinisignAlgorithm::prehashed;
  MinisignKeyId key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<unsigned char, 64> global_signature{};
};

support::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
support::Result<MinisignSignature> parse_minisign_signature(std::string_view file_text);

// The key id as 16 upper-case hex digits of the id read as a little-endian
// number ("7A910452EAA2B84B"), as minisign names keys (though minisign itself
// leaves out leading zeros).
std::string key_id_text(const MinisignKeyId& key_id);

// BLAKE2b-512 of signed content: what a prehashed signature signs.
using MinisignHash = std::array<unsigned char, 64>;

// Checks that `signature` was made by `key` over `data` and that its trusted
// comment is the one that was signed. The errors tell a signature by
// another key ("... key id ..."), data that does not match, and an altered
// trusted comment apart.
support::Status verify_minisign(std::string_view data, const MinisignSignature& signature,
                                const MinisignPublicKey& key);

// The same check for a caller that holds the content in another form than
// one string (minisign_file.hpp): `message` is what the signature's form
// signs, the content itself for a legacy signature and its MinisignHash for
// a prehashed one.
support::Status verify_minisign_message(std::string_view message, const MinisignSignature& signature,
                                        const MinisignPublicKey& key);

}  // namespace framework::updater
