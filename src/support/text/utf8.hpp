#pragma once

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::text {

bool is_valid_utf8(std::string_view bytes);

// The bytes unchanged when they are valid UTF-8, otherwise the error
// "stream did not contain valid UTF-8".
Result<std::string> require_utf8(std::string bytes);

// Valid sequences are kept; each maximal invalid subpart becomes one U+FFFD
// (so "\xF0\x9F\x98" + "A" gives U+FFFD "A", and "\xC0\xAF" gives two U+FFFD).
std::string decode_lossy(std::string_view bytes);

}  // namespace support::text
