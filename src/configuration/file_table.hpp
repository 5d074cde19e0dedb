#pragma once

// The embedded page files as the build step lays them out: a table whose
// slots are placed by a perfect hash of their keys, so that finding a key
// costs one hash and one key comparison. The build step chooses the seed and
// the number of slots so that no two keys share a slot; this header is shared
// by the build step and the program so that both hash alike.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace configuration {

// FNV-1a over the key's bytes, started from the seed, then a 64-bit
// finalizer so that the low bits used for the slot depend on every byte.
constexpr std::uint64_t file_key_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ seed;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  hash ^= hash >> 33;
  return hash;
}

constexpr std::size_t file_slot(std::string_view key, std::uint64_t seed, std::size_t slot_count) {
  return static_cast<std::size_t>(file_key_hash(key, seed) % slot_count);
}

struct StoredFile {
  std::string_view key;                   // "/" + path in the page folder; empty: a free slot
  std::span<const unsigned char> brotli;  // the whole file as one brotli stream
  std::size_t size = 0;                   // its length once decompressed
};

struct FileTable {
  std::span<const StoredFile> slots;
  std::uint64_t seed = 0;

  constexpr const StoredFile* find(std::string_view key) const {
    if (slots.empty() || key.empty()) return nullptr;
    const StoredFile& slot = slots[file_slot(key, seed, slots.size())];
    return slot.key == key ? &slot : nullptr;
  }
};

}  // namespace configuration
