#include "support/files/random_name.hpp"

#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace support::files {

namespace {

constexpr std::string_view name_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_character_count = 6;

void ensure_sodium_initialised() {
  // A function-local static is initialised exactly once even when several
  // threads arrive together.
  static const bool initialised = sodium_init() >= 0;
  if (!initialised) {
    // Without a working random source there is no safe name to give.
    std::fputs("libsodium could not be initialised\n", stderr);
    std::abort();
  }
}

}  // namespace

std::string random_name(std::string_view prefix) {
  ensure_sodium_initialised();
  std::string name;
  name.reserve(prefix.size() + random_character_count);
  name.append(prefix);
  for (std::size_t i = 0; i < random_character_count; ++i) {
    name.push_back(name_characters[randombytes_uniform(static_cast<std::uint32_t>(name_characters.size()))]);
  }
  return name;
}

}  // namespace support::files
