#pragma once

// Byte helpers of the stand-in runtime: hexadecimal both ways, and writing a
// whole buffer to a descriptor with plain write() calls, so nothing is ever
// left in a buffer when the program ends abruptly.

#include <optional>
#include <string>
#include <string_view>

namespace stand_in {

// Two lower-case hexadecimal digits per byte.
std::string to_hex(std::string_view bytes);

// None unless the text is pairs of hexadecimal digits (either case).
std::optional<std::string> from_hex(std::string_view hex);

// Retries short and interrupted writes. False once the reader has gone or a
// write fails otherwise; SIGPIPE is ignored by this program, so that is an
// answer, not the end of the process.
bool write_all(int fd, std::string_view bytes);

}  // namespace stand_in
