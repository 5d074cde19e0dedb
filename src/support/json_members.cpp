#include "support/json_members.hpp"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace support {

namespace {

using HashKey = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

// Drawn once per process and only read after: a document cannot be written
// against a key it cannot know.
const HashKey& member_hash_key() {
  // A function-local static is initialised exactly once even when several
  // threads arrive together.
  static const HashKey key = [] {
    if (sodium_init() < 0) {
      // Without a random source the index could be flooded; there is no safe way on.
      std::fputs("libsodium could not be initialised\n", stderr);
      std::abort();
    }
    HashKey drawn{};
    crypto_shorthash_keygen(drawn.data());
    return drawn;
  }();
  return key;
}

}  // namespace

std::uint32_t hash_member_name(std::string_view name) {
  std::array<unsigned char, crypto_shorthash_BYTES> hash{};
  crypto_shorthash(hash.data(), reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                   member_hash_key().data());
  std::uint32_t low = 0;
  std::memcpy(&low, hash.data(), sizeof(low));
  return low;
}

}  // namespace support
