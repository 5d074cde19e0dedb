// The URL parser on any bytes, alone and relative to a base. The input is
// "<base>\n<input>" when it holds a line feed, else one absolute input; the
// parser drops line feeds anywhere, so the split loses nothing the second
// half cannot still reach. A URL that parses must come back unchanged from
// its own serialisation, part by part, and from the setters given its own
// parts.

#include "support/url/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace {

using support::url::Url;

bool same_parts(const Url& a, const Url& b) {
  return a.href() == b.href() && a.scheme() == b.scheme() && a.username() == b.username() &&
         a.password() == b.password() && a.host() == b.host() && a.port() == b.port() && a.path() == b.path() &&
         a.has_opaque_path() == b.has_opaque_path() && a.query() == b.query() && a.fragment() == b.fragment();
}

void check_parsed(const Url& url) {
  const std::string& href = url.href();
  fuzz::require(href.starts_with(std::string(url.scheme()) + ":"), "the serialisation starts with the scheme");

  const auto again = Url::parse(href);
  fuzz::require(again.has_value(), "a URL's serialisation parses");
  fuzz::require(same_parts(*again, url), "parsing a URL's serialisation gives the same URL");
  fuzz::require(again->origin() == url.origin(), "the same URL has the same origin");

  const auto joined = url.join(href);
  fuzz::require(joined.has_value() && same_parts(*joined, url), "an absolute URL ignores its base");

  Url with_query = url;
  with_query.set_query(url.query());
  fuzz::require(with_query.href() == href, "setting the query a URL has changes nothing");

  if (!url.has_opaque_path()) {
    Url with_path = url;
    with_path.set_path(url.path());
    fuzz::require(with_path.href() == href, "setting the path a URL has changes nothing");
  }

  Url with_scheme = url;
  fuzz::require(with_scheme.set_scheme(url.scheme()).has_value() && with_scheme.href() == href,
                "setting the scheme a URL has changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos) {
    if (const auto url = Url::parse(text)) check_parsed(*url);
    return 0;
  }
  const auto base = Url::parse(text.substr(0, line_feed));
  if (!base) return 0;
  check_parsed(*base);
  if (const auto url = Url::parse(text.substr(line_feed + 1), *base)) check_parsed(*url);
  return 0;
}
