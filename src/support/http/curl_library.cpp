#include "support/http/curl_library.hpp"

#include <string_view>

namespace support::http {

Status ensure_curl_initialized() {
  // A function-local static is initialised exactly once even when several
  // threads arrive together.
  static const CURLcode outcome = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (outcome != CURLE_OK) return fail("The HTTP library could not start: " + std::string(curl_easy_strerror(outcome)));
  return ok();
}

std::string describe_curl_error(CURLcode code, const char* detail) {
  const std::string text = curl_easy_strerror(code);
  std::string_view extra = detail != nullptr ? std::string_view(detail) : std::string_view();
  while (extra.ends_with('\n')) extra.remove_suffix(1);
  if (extra.empty()) return text;
  // The detail often ends with the code's text already.
  if (extra.find(text) != std::string_view::npos) return std::string(extra);
  return text + ": " + std::string(extra);
}

}  // namespace support::http
