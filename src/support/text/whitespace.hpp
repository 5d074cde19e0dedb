#pragma once

#include <string_view>

namespace support::text {

// True for the characters with the Unicode White_Space property:
// U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. Zero-width characters such as U+200B
// and U+FEFF are not white space.
bool is_unicode_whitespace(char32_t code_point);

// `utf8` without its leading and trailing white space (as above). Meant for
// valid UTF-8; an invalid sequence simply ends the trimming on its side.
std::string_view trim_whitespace(std::string_view utf8);

}  // namespace support::text
