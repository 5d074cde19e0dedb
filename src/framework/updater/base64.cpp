/*
 * Strips surrounding blanks and line breaks from base64 text, then decodes it.
 */
#include "framework/updater/base64.hpp"

#include "framework/updater/sodium_library.hpp"
#include "support/text/base64.hpp"

namespace framework::updater {

support::Result<std::string> decode_base64(std::string_view text) {
  TRY(ensure_sodium_initialized());
  // Example: "  xyz\r\n" has its first non-blank at 2 and its last at 4, so substr(2, 3) keeps
  // "xyz".
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return support::fail("it is empty");
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  return support::text::decode_base64(text);
}

}  // namespace framework::updater
