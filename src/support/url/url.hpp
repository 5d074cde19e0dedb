#pragma once

// URLs as the web reads them: "HTTP://127.1:80/a/./b/../c" is
// "http://127.0.0.1/a/c", just as in a browser or Node, so URLs built here
// match the ones pages see. Host names are ASCII only: a host that needs
// IDNA is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"
#include "support/url/record.hpp"

namespace support::url {

class Url {
 public:
  // An absolute URL. Errors: "relative URL without a base", "empty host",
  // "invalid port number", "invalid IPv4 address", "invalid IPv6 address",
  // "invalid domain character", "invalid international domain name",
  // "URLs more than 4 GB are not supported".
  static Result<Url> parse(std::string_view input);
  // `input` relative to `base`, as a link in a page at `base`. Also fails
  // with "relative URL with a cannot-be-a-base base" when `base` has an
  // opaque path ("mailto:x") and `input` is more than a fragment.
  static Result<Url> parse(std::string_view input, const Url& base);
  Result<Url> join(std::string_view input) const { return parse(input, *this); }

  const std::string& href() const { return href_; }
  std::string_view scheme() const { return record_.scheme; }  // "http", without ':'
  bool is_special() const { return detail::is_special(record_); }
  std::string_view username() const { return record_.username; }
  std::optional<std::string_view> password() const;  // none when empty
  // "example.com", "127.0.0.1", "[::1]"; "" for "file:///x"; none when the
  // URL has no authority ("mailto:x", "vanto-x:/p").
  std::optional<std::string_view> host() const;
  std::optional<std::uint16_t> port() const { return record_.port; }  // none when the scheme's default
  // The explicit port, else the scheme's default (80 for http); none for
  // other schemes without a port.
  std::optional<std::uint16_t> port_or_known_default() const;
  // "/a/b", or the whole opaque path of "mailto:x" ("x").
  std::string_view path() const { return record_.path; }
  bool has_opaque_path() const { return record_.has_opaque_path; }
  // Without '?'; "" for "http://h/?", none for "http://h/".
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;  // without '#'

  // Replaces the path as a page's `url.pathname = ...` does: dot segments
  // resolved, characters escaped as needed, '?' and '#' kept in the path.
  // Does nothing to a URL with an opaque path.
  void set_path(std::string_view path);
  // Replaces the query with `query`, escaped as needed: "a=b" gives
  // "?a=b", "" a bare "?" (a leading '?' in `query` is part of the query).
  // None removes the query. Like a page's `url.search = "?" + query`.
  void set_query(std::optional<std::string_view> query);
  // Changes "https" to "wss" and the like; a port that is the new scheme's
  // default is dropped. Only special schemes (http, https, ws, wss, ftp,
  // file) change into each other, and only among other schemes otherwise:
  // "cannot change the scheme"; nor does a file URL with an empty host
  // ("file:///x") or one with credentials or a port become a file URL. The
  // scheme the URL already has always succeeds and changes nothing. A name
  // that is not a scheme fails with "invalid scheme". The text up to a ':'
  // is used.
  Status set_scheme(std::string_view scheme);

  // "https://example.com:8443", without the port when it is the default;
  // "null" for URLs whose origin is opaque (file, custom schemes, data).
  std::string origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  explicit Url(detail::UrlRecord record);
  void update_href();

  detail::UrlRecord record_;
  std::string href_;
};

}  // namespace support::url
