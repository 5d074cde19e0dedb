/*
 * Serves the embedded page files for the app scheme. A request URI becomes an asset key by taking
 * its path, and serve_asset looks that key up with a few fallbacks, finally the index page. The
 * matched key's extension picks the Content-Type.
 */
#include "framework/asset_protocol.hpp"

#include <array>
#include <optional>
#include <utility>

#include "support/text/ascii.hpp"
#include "support/url/url.hpp"

namespace framework {

namespace {

std::string key_for(const std::string& uri) {
  auto url = support::url::Url::parse(uri);
  std::string path = url ? std::string(url->path()) : std::string();
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace

// Only a dot after the last slash starts an extension, compared without case: "/x.PNG" gives
// "image/png", while "/a.b/file" and unknown extensions give "application/octet-stream".
std::string content_type_for(const std::string& key) {
  static const std::array<std::pair<const char*, const char*>, 14> types{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
  }};
  auto slash = key.find_last_of('/');
  auto dot = key.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string extension = support::text::to_ascii_lower(key.substr(dot + 1));
    for (const auto& [known, type] : types) {
      if (extension == known) return type;
    }
  }
  return "application/octet-stream";
}

// Candidates are tried in order, so "/about" can be served as "/about.html" or
// "/about/index.html", and any unknown path falls back to "/index.html". The type comes from the
// candidate that matched, and 404 appears only when even "/index.html" is missing.
SchemeResponse serve_asset(const Assets& assets, const std::string& uri) {
  const std::string key = key_for(uri);
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = assets.get(candidate)) {
      return {.status = 200, .headers = {{"Content-Type", content_type_for(candidate)}}, .body = std::move(*bytes)};
    }
  }
  return status_only(404);
}

}  // namespace framework
