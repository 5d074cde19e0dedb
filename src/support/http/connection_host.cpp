/*
 * Turns a request URL into the "host:port" key the connection caps count, using libcurl's own URL
 * parser. The host comes back in lower case and the port is always filled in, the scheme's default
 * when the URL names none. Any parse or lookup failure gives no key.
 */
#include "support/http/connection_host.hpp"

#include <curl/curl.h>

#include <memory>

#include "support/text/ascii.hpp"

namespace support::http {

namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextFree>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags) {
  char* text = nullptr;
  // A missing part, or a successful call that returns no text, both count as no value.
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  // Owns libcurl's copy so curl_free releases it once the std::string has been built from it.
  const CurlText owned(text);
  return std::string(text);
}

}  // namespace

std::optional<std::string> connection_host(const std::string& url) {
  const std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
  if (!parsed) return std::nullopt;
  // The flags libcurl reads CURLOPT_URL with, given CURLOPT_PATH_AS_IS.
  constexpr unsigned int reading = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), reading) != CURLUE_OK) return std::nullopt;
  auto host = part(parsed.get(), CURLUPART_HOST, 0);
  const auto port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!host || !port) return std::nullopt;
  return support::text::to_ascii_lower(*host) + ":" + *port;
}

}  // namespace support::http
