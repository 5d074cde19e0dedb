// What a relayed request looks like when it reaches the runtime, and what of
// the runtime's answer reaches the page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text_forms.hpp"
#include "relay_fixture.hpp"

namespace editor_protocol_test {
namespace {

using framework::SchemeRequest;
using support::http::Header;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The header lines the runtime received other than the two HTTP itself
// needs (Host, and Content-Length for a body), in the order received.
std::vector<std::string> passed_lines(const Json& record) {
  // The prefixes are matched with their case, so a line is dropped only if it begins exactly with
  // "Host:" or "Content-Length:"; every other line the runtime received stays, in the order it
  // arrived.
  std::vector<std::string> kept;
  for (const std::string& line : record["header_lines"].get<std::vector<std::string>>())
    if (!line.starts_with("Host:") && !line.starts_with("Content-Length:")) kept.push_back(line);
  return kept;
}

class RelayExchange : public RelayTest {
 protected:
  // If the base SetUp failed fatally, the fixture is not usable, so no session is added. Otherwise
  // every test here has editor-1 bound to a runtime recorded under "Sans".
  void SetUp() override {
    RelayTest::SetUp();
    if (HasFatalFailure()) return;
    add_session("launcher", "Sans", "editor-1");
  }

  // Relays the request from editor-1; the runtime's record of it.
  Json relayed(SchemeRequest request) {
    // The count taken first lets the check below require exactly one new record for this request.
    // If nothing arrived, an empty Json is returned instead of reading a record that is not there.
    const std::size_t before = recorded("Sans").size();
    auto pending = this->request("editor-1", std::move(request));
    const auto answer = answer_of(pending);
    EXPECT_NE(answer.status, 0);
    const auto records = recorded("Sans");
    EXPECT_EQ(records.size(), before + 1) << "one request reached the runtime";
    return records.size() > before ? records.back() : Json();
  }
};

TEST_F(RelayExchange, TheMethodPathAndQueryArriveAsThePageSentThem) {
  struct Case {
    const char* method;
    const char* uri;
    const char* target;  // as the runtime received it
    const char* body;
  };
  // The targets show what the relay normalises and what it keeps. Dot segments are resolved
  // ("/a/../b" becomes "/b", "/a%20b/./c" becomes "/a%20b/c") and the fragment is dropped. The
  // query passes untouched, including a bare "?" and trailing "&&", and percent escapes stay
  // undecoded.
  const Case cases[] = {
      {"GET", "vanto-editor://localhost", "/", ""},
      {"GET", "http://vanto-editor.localhost/", "/", ""},
      {"GET", "vanto-editor://localhost/a/../b", "/b", ""},
      {"GET", "vanto-editor://localhost/api/glyphs?layer=2", "/api/glyphs?layer=2", ""},
      {"GET", "vanto-editor://localhost/q?it's=%41&a=b%20c&&", "/q?it's=%41&a=b%20c&&", ""},
      {"GET", "vanto-editor://localhost/empty?", "/empty?", ""},
      {"GET", "vanto-editor://localhost/a%20b/./c#fragment", "/a%20b/c", ""},
      {"POST", "vanto-editor://localhost/api/save", "/api/save", ""},
      {"PUT", "vanto-editor://localhost/api/glyph/A", "/api/glyph/A", "{\"width\":500}"},
      {"DELETE", "vanto-editor://localhost/api/glyph/A", "/api/glyph/A", ""},
      {"PROPFIND", "vanto-editor://localhost/dav", "/dav", "<propfind/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.uri);
    const Json record = relayed({.method = c.method, .uri = c.uri, .headers = {}, .body = c.body});
    EXPECT_EQ(record["method"], std::string(c.method));
    EXPECT_EQ(record["target"], std::string(c.target));
    EXPECT_EQ(record["body"], std::string(c.body));
    const auto lines = record["header_lines"].get<std::vector<std::string>>();
    // POST and PUT must always carry a Content-Length; other methods only when the body is
    // non-empty. So POST /api/save with "" expects "Content-Length: 0", DELETE with "" expects
    // none, and PROPFIND with "<propfind/>" expects "Content-Length: 11".
    const bool announces_length = std::string(c.method) == "POST" || std::string(c.method) == "PUT" || *c.body;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Content-Length: " + std::to_string(std::string(c.body).size())) !=
                  lines.end(),
              announces_length)
        << "an empty POST still arrives as a POST with an empty body";
  }
}

TEST_F(RelayExchange, OnlyTheFourRequestHeadersPassInTheirOrderWithTheirFirstValues) {
  struct Case {
    const char* name;
    std::vector<Header> sent;
    std::vector<std::string> passed;
  };
  // In the first case only Accept, Content-Type, If-Match and X-Vanto-Request-Id pass. Their names
  // arrive in lower case and in a fixed order unrelated to the sent order, each with its first
  // value ("text/html", not "application/json"; "r-1", not "r-2"). Origin, Cookie, Authorization,
  // User-Agent and Referer are all dropped.
  const std::vector<Case> cases = {
      {"all four, shuffled, repeated and among others",
       {{"Origin", "vanto-editor://localhost"},
        {"X-Vanto-Request-Id", "r-1"},
        {"Cookie", "session=1"},
        {"If-Match", "\"e1\""},
        {"Accept", "text/html"},
        {"Authorization", "Bearer secret"},
        {"content-type", "text/plain;charset=UTF-8"},
        {"accept", "application/json"},
        {"x-vanto-request-id", "r-2"},
        {"User-Agent", "WebKit"},
        {"Referer", "vanto-editor://localhost/"}},
       {"accept: text/html", "content-type: text/plain;charset=UTF-8", "if-match: \"e1\"", "x-vanto-request-id: r-1"}},
      // Without an accept of the page's, none of the HTTP library's either.
      {"none of them", {{"Origin", "vanto-editor://localhost"}, {"Cookie", "a=b"}}, {}},
      {"one of them", {{"X-VANTO-REQUEST-ID", "only"}}, {"x-vanto-request-id: only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json record =
        relayed({.method = "POST", .uri = "vanto-editor://localhost/echo", .headers = c.sent, .body = "{}"});
    EXPECT_THAT(passed_lines(record), ElementsAreArray(c.passed));
  }
}

TEST_F(RelayExchange, BodiesArriveByteForByte) {
  std::string body;
  // The pattern covers every byte value, zero included. For example, i=1 gives 31 and i=256 gives
  // (7936+1)%256 = 1. The size check comes first, and the equality uses EXPECT_TRUE so a failure
  // does not print two megabytes of hex.
  for (int i = 0; i < 1024 * 1024; ++i) body.push_back(static_cast<char>((i * 31 + i / 256) % 256));
  const Json record = relayed({.method = "POST",
                               .uri = "vanto-editor://localhost/api/upload",
                               .headers = {{"Content-Type", "application/octet-stream"}},
                               .body = body});
  EXPECT_EQ(record["body_hex"].get<std::string>().size(), body.size() * 2);
  EXPECT_TRUE(record["body_hex"] == test_support::hex_of(body)) << "the runtime received other bytes";
}

TEST_F(RelayExchange, ThePageGetsTheRuntimesStatusTheFivePassedHeadersInTheirOrderAndTheWholeBody) {
  struct Case {
    const char* name;
    const char* query;  // what the runtime is told to answer
    int status;
    std::vector<Header> headers;
    std::string body;
  };
  // Each query tells the runtime which status, headers and body to answer with. The page gets the
  // status unchanged, and a 302 is not followed. Only content-type, cache-control, etag,
  // content-disposition and x-content-type-options pass, lower-cased, in that fixed order, each
  // with its first value. Location, Set-Cookie and Access-Control-Allow-Origin never reach the
  // page.
  const std::vector<Case> cases = {
      {"a redirect, not followed, without its Location", "status=302&h=Location:/elsewhere", 302, {}, ""},
      {"an error with a content type, without its cookie",
       "status=404&h=Content-Type:application/json&h=Set-Cookie:id%3D1&body=%7B%7D",
       404,
       {{"content-type", "application/json"}},
       "{}"},
      {"all five in a different order, repeated, among others",
       "status=201&h=X-Content-Type-Options:nosniff&h=ETag:%22v2%22&h=Content-Disposition:attachment"
       "&h=Cache-Control:no-store&h=Content-Type:text/css&h=ETag:%22v3%22&h=Content-Type:text/html"
       "&h=Location:/x&h=Set-Cookie:a%3Db&h=Access-Control-Allow-Origin:*&body=body",
       201,
       {{"content-type", "text/css"},
        {"cache-control", "no-store"},
        {"etag", "\"v2\""},
        {"content-disposition", "attachment"},
        {"x-content-type-options", "nosniff"}},
       "body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pending = get("editor-1", std::string("vanto-editor://localhost/answer?") + c.query);
    const auto answer = answer_of(pending);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_THAT(answer.headers, ElementsAreArray(c.headers));
    EXPECT_EQ(answer.body, c.body);
  }

  // The runtime's /big route answers 1 MiB of 'a' to 'z' repeating, asked for here through the
  // http form of the editor address. The body is compared with == so a mismatch reports briefly
  // instead of dumping both megabytes.
  auto big = get("editor-1", "http://vanto-editor.localhost/big");
  const auto answer = answer_of(big);
  EXPECT_EQ(answer.status, 200);
  EXPECT_THAT(answer.headers, ElementsAre(Header{"content-type", "application/octet-stream"}));
  std::string expected(1024 * 1024, '\0');
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(answer.body.size(), expected.size());
  EXPECT_TRUE(answer.body == expected) << "the page received other bytes";
}

}  // namespace
}  // namespace editor_protocol_test
