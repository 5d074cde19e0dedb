// What oracle/golden.json cannot show: our accessors' own shapes (absent
// versus empty parts), the scenarios callers rely on, and inputs Node does
// not see the way we do (invalid UTF-8, very long input).

#include "support/url/url.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <string>

namespace support::url {
namespace {

Url parsed(std::string_view text) {
  Result<Url> url = Url::parse(text);
  EXPECT_TRUE(url) << text << ": " << url.error();
  return url ? *url : *Url::parse("invalid:");
}

TEST(UrlParts, AbsentAndEmptyPartsDiffer) {
  const Url bare = parsed("http://h/p");
  EXPECT_EQ(bare.query(), std::nullopt);
  EXPECT_EQ(bare.fragment(), std::nullopt);

  const Url empty = parsed("http://h/p?#");
  EXPECT_EQ(empty.query(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.fragment(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.href(), "http://h/p?#");
}

TEST(UrlParts, HostIsAbsentOnlyWithoutAuthority) {
  EXPECT_EQ(parsed("mailto:someone@example.com").host(), std::nullopt);
  EXPECT_EQ(parsed("vanto-x:/path").host(), std::nullopt);
  EXPECT_EQ(parsed("file:///etc/hosts").host(), std::optional<std::string_view>(""));
  EXPECT_EQ(parsed("vanto-x:///p").host(), std::optional<std::string_view>(""));
  EXPECT_EQ(parsed("http://[::1]:8080/").host(), std::optional<std::string_view>("[::1]"));
}

TEST(UrlParts, PasswordIsAbsentWhenEmpty) {
  const Url url = parsed("http://user:@h/");
  EXPECT_EQ(url.username(), "user");
  EXPECT_EQ(url.password(), std::nullopt);
  EXPECT_EQ(parsed("http://:secret@h/").password(), std::optional<std::string_view>("secret"));
}

TEST(UrlParts, PortOrKnownDefault) {
  EXPECT_EQ(parsed("http://h/").port(), std::nullopt);
  EXPECT_EQ(parsed("http://h/").port_or_known_default(), 80);
  EXPECT_EQ(parsed("wss://h/").port_or_known_default(), 443);
  EXPECT_EQ(parsed("http://h:8080/").port_or_known_default(), 8080);
  EXPECT_EQ(parsed("vanto-x://h:81/").port_or_known_default(), 81);
  EXPECT_EQ(parsed("vanto-x://h/").port_or_known_default(), std::nullopt);
  EXPECT_EQ(parsed("file:///x").port_or_known_default(), std::nullopt);
}

TEST(UrlParts, OpaquePathIsReportedAndKeptBySetPath) {
  Url url = parsed("mailto:a@b.example");
  EXPECT_TRUE(url.has_opaque_path());
  url.set_path("/other");
  EXPECT_EQ(url.href(), "mailto:a@b.example");
  EXPECT_FALSE(parsed("vanto-x:/a").has_opaque_path());
}

TEST(UrlJoin, CableEndpointFromPageUrl) {
  const Url page = parsed("https://site.example:8443/base/path?q#f");
  Result<Url> cable = page.join("/cable");
  ASSERT_TRUE(cable) << cable.error();
  EXPECT_EQ(cable->href(), "https://site.example:8443/cable");
  ASSERT_TRUE(cable->set_scheme("wss"));
  EXPECT_EQ(cable->href(), "wss://site.example:8443/cable");
  EXPECT_EQ(cable->port(), 8443);
  EXPECT_EQ(cable->origin(), "wss://site.example:8443");
}

TEST(UrlJoin, DefaultPortStaysAbsentAcrossSchemeChange) {
  Url cable = *parsed("https://site.example:443/page").join("/cable");
  ASSERT_TRUE(cable.set_scheme("wss"));
  EXPECT_EQ(cable.port(), std::nullopt);
  EXPECT_EQ(cable.href(), "wss://site.example/cable");

  // And a port that becomes the default is dropped.
  Url insecure = parsed("http://site.example:443/");
  ASSERT_TRUE(insecure.set_scheme("https"));
  EXPECT_EQ(insecure.port(), std::nullopt);
}

TEST(UrlJoin, JoinIsParseWithBase) {
  const Url base = parsed("vanto-editor://localhost/app/index.html");
  const Result<Url> joined = base.join("../lib/a.js?v=2");
  const Result<Url> with_base = Url::parse("../lib/a.js?v=2", base);
  ASSERT_TRUE(joined && with_base);
  EXPECT_EQ(*joined, *with_base);
  EXPECT_EQ(joined->href(), "vanto-editor://localhost/lib/a.js?v=2");
}

TEST(UrlSetters, RefusedSchemeChangeLeavesUrlAlone) {
  Url url = parsed("http://user@h:8080/p?q#f");
  const Status to_custom = url.set_scheme("vanto-x");
  ASSERT_FALSE(to_custom);
  EXPECT_EQ(to_custom.error(), "cannot change the scheme");
  const Status to_file = url.set_scheme("file");
  ASSERT_FALSE(to_file);
  EXPECT_EQ(to_file.error(), "cannot change the scheme");
  EXPECT_EQ(url.href(), "http://user@h:8080/p?q#f");
  EXPECT_EQ(url.scheme(), "http");
}

// A change would be refused for some of these (file:///x cannot become
// http); keeping the scheme is no change and must succeed.
TEST(UrlSetters, TheSchemeAURLHasChangesNothing) {
  for (const char* href : {"file:///x", "file:///?a:b", "file://host/x", "http://u:p@h:8080/p?q#f", "vanto-x://h/p",
                           "mailto:a@b.example"}) {
    Url url = parsed(href);
    const std::string scheme(url.scheme());
    const Status same = url.set_scheme(scheme);
    EXPECT_TRUE(same) << href << ": " << (same ? "" : same.error());
    EXPECT_EQ(url.href(), href);
  }
  Url file = parsed("file:///x");
  const Status to_http = file.set_scheme("http");
  ASSERT_FALSE(to_http);
  EXPECT_EQ(to_http.error(), "cannot change the scheme");
}

TEST(UrlSetters, QueryRoundTripsThroughAccessor) {
  Url url = parsed("http://127.0.0.1:5000/api#top");
  url.set_query("name=a b&x=\xC3\xA9");
  EXPECT_EQ(url.query(), std::optional<std::string_view>("name=a%20b&x=%C3%A9"));
  EXPECT_EQ(url.href(), "http://127.0.0.1:5000/api?name=a%20b&x=%C3%A9#top");
  url.set_query("");
  EXPECT_EQ(url.query(), std::optional<std::string_view>(""));
  url.set_query(std::nullopt);
  EXPECT_EQ(url.query(), std::nullopt);
  EXPECT_EQ(url.href(), "http://127.0.0.1:5000/api#top");
}

TEST(UrlSetters, SetPathKeepsQueryAndFragment) {
  Url url = parsed("http://127.0.0.1:5000/?q#f");
  url.set_path("/api/../glyphs/./a b");
  EXPECT_EQ(url.path(), "/glyphs/a%20b");
  EXPECT_EQ(url.href(), "http://127.0.0.1:5000/glyphs/a%20b?q#f");
}

TEST(UrlHosts, PunycodeLabelAnywhereIsRefused) {
  for (std::string_view text : {"http://www.xn--nxasmq6b.example/", "https://XN--A.example/", "ws://a.xn--/"}) {
    const Result<Url> url = Url::parse(text);
    ASSERT_FALSE(url) << text;
    EXPECT_EQ(url.error(), "invalid international domain name") << text;
  }
  // Only a label's start counts; custom schemes keep their host as written.
  EXPECT_EQ(parsed("http://axn--b.example/").host(), std::optional<std::string_view>("axn--b.example"));
  EXPECT_EQ(parsed("vanto-x://xn--a/").host(), std::optional<std::string_view>("xn--a"));
}

// Node turns invalid UTF-8 into U+FFFD before parsing; we escape the bytes
// as they are, so nothing is lost.
TEST(UrlEncoding, InvalidUtf8BytesAreEscapedAsTheyAre) {
  EXPECT_EQ(parsed("http://h/\xFF?\xC3#\x80").href(), "http://h/%FF?%C3#%80");
  const Result<Url> host = Url::parse("http://\xFF/");
  ASSERT_FALSE(host);
  EXPECT_EQ(host.error(), "invalid international domain name");
}

// A region of 4 GiB, reserved but never touched, stands in for
// the input: only its length may be looked at.
TEST(UrlLimits, InputOver4GiBIsRefusedByLength) {
  const std::size_t size = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
  void* region = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  const Result<Url> url = Url::parse(std::string_view(static_cast<const char*>(region), size));
  munmap(region, size);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "URLs more than 4 GB are not supported");
}

}  // namespace
}  // namespace support::url
