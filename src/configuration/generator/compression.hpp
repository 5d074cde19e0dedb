#pragma once

// How page files are stored: each as one brotli stream.

#include <string>

#include "support/result.hpp"

namespace configuration::generator {

inline constexpr int brotli_quality = 11;  // the smallest output; compressing runs once per build
inline constexpr int brotli_window_bits = 22;

// The bytes as one brotli stream, checked by decompressing it again.
support::Result<std::string> compress(const std::string& bytes);

}  // namespace configuration::generator
