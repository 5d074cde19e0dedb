#pragma once

// The one way a fuzz target reports a broken promise: the promise's words on
// standard error, then abort(), which libFuzzer treats as a crash and so
// keeps the input that caused it. A target checks what the code's header
// promises; surviving an input is only the least of it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void require(bool holds, std::string_view promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(promise.size()), promise.data());
  std::abort();
}

}  // namespace fuzz
