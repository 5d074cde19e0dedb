#pragma once

// Standard base64 with padding (RFC 4648, section 4), as minisign, the
// update settings, script digests and the page bridge write it.

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::text {

// The bytes the whole text stands for; fails, with "it is not valid base64",
// on anything else (blanks, other alphabets, missing padding, trailing text).
support::Result<std::string> decode_base64(std::string_view text);

std::string encode_base64(std::string_view bytes);

}  // namespace support::text
