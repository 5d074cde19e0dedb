#include "framework/updater/base64.hpp"

#include <sodium.h>

#include "framework/updater/sodium_library.hpp"

namespace framework::updater {

support::Result<std::string> decode_base64(std::string_view text) {
  TRY(ensure_sodium_initialized());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return support::fail("it is empty");
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);

  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  const int outcome = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
  if (outcome != 0 || end != text.data() + text.size()) return support::fail("it is not valid base64");
  bytes.resize(length);
  return bytes;
}

}  // namespace framework::updater
