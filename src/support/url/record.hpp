#pragma once

// The parts of a parsed URL as the parser builds them. Every part is kept in
// its serialised form, so reading a part needs no work.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support::url::detail {

struct UrlRecord {
  std::string scheme;  // lower-case, without ':'
  std::string username;
  std::string password;
  // Serialised host: a domain, "1.2.3.4", "[::1]", an opaque host, or ""
  // (the empty host of "file:///x"). None when the URL has no authority.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  // A hierarchical path is kept as its serialisation: "" has no segments,
  // "/" one empty segment, "/a/b" two. Segments never contain '/', so the
  // text and the list of segments convert both ways without loss.
  // An opaque path ("mailto:x", "data:...") is kept as written, encoded.
  std::string path;
  bool has_opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);

std::optional<std::uint16_t> default_port(std::string_view scheme);

inline bool is_special(const UrlRecord& url) { return is_special_scheme(url.scheme); }

inline bool includes_credentials(const UrlRecord& url) { return !url.username.empty() || !url.password.empty(); }

}  // namespace support::url::detail
