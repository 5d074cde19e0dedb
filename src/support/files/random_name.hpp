#pragma once

// Names for files and folders that must not collide with existing ones.

#include <string>
#include <string_view>

namespace support::files {

inline constexpr std::string_view temporary_name_prefix = ".tmp";
inline constexpr std::string_view duplicate_name_prefix = "duplicate-";

// `prefix` followed by 6 characters drawn uniformly from A-Z, a-z and 0-9
// by libsodium's generator. Safe to call from any thread.
std::string random_name(std::string_view prefix);

}  // namespace support::files
