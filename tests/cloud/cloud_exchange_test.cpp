// What goes out to the cloud service and how its answers are screened, as
// pure functions.

#include "cloud/cloud_exchange.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/headless/page_calls.hpp"

namespace cloud_test {
namespace {

using support::http::Header;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sixty-four characters, the length of a credential; with the 19 characters of "Bearer
// vantodesktop" in front, they make the 83-character authorization value checked below.
const std::string token(64, 'c');

// Parses a site address for a case; a parse failure is recorded with the parser's error text but
// does not stop the test.
support::url::Url site(const std::string& text) {
  auto parsed = support::url::Url::parse(text);
  EXPECT_TRUE(parsed) << parsed.error();
  return *parsed;
}

// Builds the outgoing request for `request` against the parsed site with the fixed token. When
// building fails, it records the error and hands back an empty request, so the caller's checks
// fail on values.
support::http::Request outgoing(const std::string& site_text, framework::SchemeRequest request) {
  auto built = cloud::outgoing_cloud_request(site(site_text), token, std::move(request));
  EXPECT_TRUE(built) << built.error();
  return built ? *built : support::http::Request{};
}

// The page's own authorization, cookie and origin headers never go out. Names come out lower-cased
// in the function's fixed order (content-type, x-vanto-drafts, x-window-id,
// x-component-schema-version, if-match), not the page's order. The page's accept is replaced by
// application/json, and of the two window ids only the first, w1, is kept.
TEST(OutgoingCloudRequest, CarriesTheBearerOneAcceptAndTheFiveHeadersInTheirOrderWithFirstValues) {
  // Ten bytes with a NUL inside, built with an explicit length so the NUL is kept; the body must
  // arrive byte for byte.
  const std::string body("body\0bytes", 10);
  auto sent = outgoing("http://127.0.0.1:9/", {.method = "X-CUSTOM",
                                               .uri = "vanto-cloud://localhost/glyphs?a=1",
                                               .headers = {{"If-Match", "\"e1\""},
                                                           {"accept", "text/html"},
                                                           {"X-Window-Id", "w1"},
                                                           {"x-window-id", "w2"},
                                                           {"authorization", "Bearer page"},
                                                           {"cookie", "a=b"},
                                                           {"origin", "vanto-cloud://localhost"},
                                                           {"x-component-schema-version", "3"},
                                                           {"x-vanto-drafts", "on"},
                                                           {"Content-Type", "application/json"}},
                                               .body = body});
  EXPECT_EQ(sent.method, "X-CUSTOM");
  ASSERT_FALSE(sent.headers.empty());
  // Compared without printing: a failure message never shows a credential.
  EXPECT_TRUE(sent.headers.front() == (Header{"authorization", "Bearer vantodesktop" + token}));
  EXPECT_EQ(sent.headers.front().value.size(), 83u);
  // The credential is removed after its own check, so that ElementsAre may print the remaining
  // headers on failure.
  sent.headers.erase(sent.headers.begin());
  EXPECT_THAT(sent.headers,
              ElementsAre(Header{"accept", "application/json"}, Header{"content-type", "application/json"},
                          Header{"x-vanto-drafts", "on"}, Header{"x-window-id", "w1"},
                          Header{"x-component-schema-version", "3"}, Header{"if-match", "\"e1\""}));
  EXPECT_EQ(sent.body, body);
}

// The site gives only scheme, host and port: its path and query are dropped, and the request's
// path and query take their place.
TEST(OutgoingCloudRequest, ReplacesTheSitesPathAndQueryAndStaysOnTheSitesHost) {
  struct Case {
    const char* site;
    const char* uri;
    const char* url;
  };
  // The third case keeps a path that begins with two slashes as a path on the site's host, not a
  // new host. The fourth resolves the dot segment and keeps the empty query's question mark.
  const Case cases[] = {
      {"http://127.0.0.1:8080/base/?x=1", "vanto-cloud://localhost/desktop/client/fonts",
       "http://127.0.0.1:8080/desktop/client/fonts"},
      {"https://cloud.example/base", "vanto-cloud://localhost/fonts/a?b=c&d", "https://cloud.example/fonts/a?b=c&d"},
      {"https://cloud.example/", "vanto-cloud://localhost//evil.example/x?q",
       "https://cloud.example//evil.example/x?q"},
      {"https://cloud.example/", "vanto-cloud://localhost/glyphs/../api/charsets?",
       "https://cloud.example/api/charsets?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outgoing(c.site, test_support::get_request(c.uri)).url, c.url) << c.uri;
  }
}

// Each path holds a backslash, and a site that read it as a slash would reach another path than
// the one sent. Building fails with site_reads_path_otherwise_text instead, the percent-encoded
// dots of the last case included.
TEST(OutgoingCloudRequest, SendsNoPathTheSiteWouldReadOtherwise) {
  const auto site = support::url::Url::parse("https://cloud.example/");
  ASSERT_TRUE(site);
  for (const char* path : {"/glyphs\\..\\account\\delete", "/glyphs\\x", "/desktop\\client\\export", "/a\\%2e%2e\\b"}) {
    const auto outgoing = cloud::outgoing_cloud_request(
        *site, "t",
        {.method = "DELETE", .uri = std::string("vanto-cloud://localhost") + path, .headers = {}, .body = {}});
    // The message prints the url only in the case this assertion reports, when a request was
    // built.
    ASSERT_FALSE(outgoing) << path << " went to " << outgoing->url;
    EXPECT_EQ(outgoing.error(), cloud::site_reads_path_otherwise_text);
  }
}

// One row of the screening table: whether an image was asked for, the upstream status and headers,
// and the status and content type the page should get.
struct ScreenCase {
  const char* name;
  bool image;
  int status;
  std::vector<Header> headers;
  int expected_status;
  const char* expected_type;  // nullptr: a bare answer
};

class ScreenedAnswer : public ::testing::TestWithParam<ScreenCase> {};

// Every case also gets a Set-Cookie and an ETag header. An answer that passes carries exactly
// content-type, cache-control no-store and nosniff, so neither of them ever reaches the page. A
// bare answer keeps only its status, with no headers and an empty body.
TEST_P(ScreenedAnswer, FollowsTheFirstRuleThatApplies) {
  const ScreenCase& c = GetParam();
  auto headers = c.headers;
  headers.push_back({"Set-Cookie", "s=1"});
  headers.push_back({"ETag", "\"x\""});
  const auto answer = cloud::screened_answer(c.image, {.status = c.status, .headers = headers, .body = "payload"});
  EXPECT_EQ(answer.status, c.expected_status);
  if (c.expected_type == nullptr) {
    EXPECT_THAT(answer.headers, IsEmpty());
    EXPECT_EQ(answer.body, "");
  } else {
    EXPECT_THAT(answer.headers,
                ElementsAre(Header{"content-type", c.expected_type}, Header{"cache-control", "no-store"},
                            Header{"x-content-type-options", "nosniff"}));
    EXPECT_EQ(answer.body, "payload");
  }
}

// A redirect becomes 502 whatever was asked for. For an image, a 2xx needs an image type:
// image/png;q=1 passes whole and image/webp passes, while svg, a space before the parameter,
// capitals or no type give 502; other statuses keep the upstream type. Otherwise no type, or a
// type holding a non-ASCII or control byte other than tab, is answered as application/json; a 2xx
// with HTML or capitalised JSON gives 502, and an error status with such a type comes back bare.
// Only the first Content-Type counts.
const ScreenCase screen_cases[] = {
    {"ImageSvgRefused", true, 200, {{"Content-Type", "image/svg+xml"}}, 502, nullptr},
    {"ImagePngWithParameterKeptWhole", true, 200, {{"Content-Type", "image/png;q=1"}}, 200, "image/png;q=1"},
    {"ImagePngWithSpaceRefused", true, 200, {{"Content-Type", "image/png ;x"}}, 502, nullptr},
    {"ImageCapitalsRefused", true, 200, {{"Content-Type", "IMAGE/PNG"}}, 502, nullptr},
    {"ImageWithoutTypeRefused", true, 200, {}, 502, nullptr},
    {"ImageWebpPasses", true, 206, {{"content-type", "image/webp"}}, 206, "image/webp"},
    {"ImageNotFoundHtmlPasses", true, 404, {{"Content-Type", "text/html"}}, 404, "text/html"},
    {"ImageRedirectRefused", true, 302, {{"Content-Type", "image/png"}, {"Location", "/x"}}, 502, nullptr},
    {"RedirectRefused", false, 301, {{"Location", "https://elsewhere/"}}, 502, nullptr},
    {"HtmlSuccessRefused", false, 200, {{"Content-Type", "text/html"}}, 502, nullptr},
    {"HtmlNotFoundBare", false, 404, {{"Content-Type", "text/html"}}, 404, nullptr},
    {"NoTypeIsJson", false, 500, {}, 500, "application/json"},
    {"NonAsciiTypeIsJson", false, 200, {{"Content-Type", "text/html\xC3\xA9"}}, 200, "application/json"},
    {"ControlByteTypeIsJson", false, 200, {{"Content-Type", "text/html\x01"}}, 200, "application/json"},
    {"LoneCarriageReturnTypeIsJson",
     false,
     200,
     {{"Content-Type", "application/json\r; x=1"}},
     200,
     "application/json"},
    {"TabKept",
     false,
     200,
     {{"Content-Type", "application/json;\tcharset=utf-8"}},
     200,
     "application/json;\tcharset=utf-8"},
    {"JsonWithCharsetPasses",
     false,
     201,
     {{"Content-Type", "application/json; charset=utf-8"}},
     201,
     "application/json; charset=utf-8"},
    {"JsonCapitalsRefused", false, 200, {{"Content-Type", "Application/JSON"}}, 502, nullptr},
    {"JsonCapitalsErrorBare", false, 422, {{"Content-Type", "Application/JSON"}}, 422, nullptr},
    {"OctetStreamPasses",
     false,
     200,
     {{"Content-Type", "application/octet-stream ;x"}},
     200,
     "application/octet-stream ;x"},
    {"PngPrefixWithLettersPasses", false, 200, {{"Content-Type", "image/pngx"}}, 200, "image/pngx"},
    {"FirstTypeCounts",
     false,
     200,
     {{"Content-Type", "text/html"}, {"Content-Type", "application/json"}},
     502,
     nullptr},
};

// Names each instantiation after its row's name, so a failure names the rule it broke.
INSTANTIATE_TEST_SUITE_P(Rules, ScreenedAnswer, ::testing::ValuesIn(screen_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace cloud_test
