// The cloud scheme's gate and router on the headless platform: who may use
// the scheme, which paths go to the cloud service and how, and where the
// rest is answered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cloud/cloud_router.hpp"
#include "cloud_fixture.hpp"
#include "support/text/base64.hpp"

namespace cloud_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts the shell over a resources folder whose editor assets hold an index.html made only of an
// empty cable marker, plus an app.js, so file requests are answered from disk while API requests
// go to service_.
class CloudSchemeTest : public CloudTest {
 protected:
  // The base SetUp runs first, and the assets are written before start so the shell is given a
  // folder that already holds them.
  void SetUp() override {
    CloudTest::SetUp();
    const auto assets = resources_.path() / cloud::editor_assets_resource;
    std::filesystem::create_directories(assets);
    // The page is the marker alone, so the editor-page test can compare the whole body with the
    // filled marker.
    std::ofstream(assets / "index.html") << R"(<meta name="desktop-cable-url" content="">)";
    std::ofstream(assets / "app.js") << "app";
    start(resources_.path());
  }

  int status_of(const framework::Label& webview, framework::SchemeRequest request) {
    auto pending = this->request(webview, std::move(request));
    return answer_of(pending).status;
  }
  // Builds the request from its parts, with no headers and an empty body by default, and returns
  // the response that answer_of reads from the pending request.
  framework::SchemeResponse answer(const framework::Label& webview, const std::string& method, const std::string& uri,
                                   std::vector<support::http::Header> headers = {}, std::string body = {}) {
    auto pending =
        request(webview, {.method = method, .uri = uri, .headers = std::move(headers), .body = std::move(body)});
    return answer_of(pending);
  }
};

// There is no sign_in here: every allowed case names app.js, which is answered from the assets
// folder, and every refused case must be a bare 403.
TEST_F(CloudSchemeTest, TheGateLetsOnlyCloudWebViewsFromTheCloudOriginThrough) {
  struct Case {
    const char* webview;
    const char* uri;
    std::vector<support::http::Header> headers;
    int status;
  };
  const Case cases[] = {
      {"cloud-abc", "vanto-cloud://localhost/app.js", {}, 200},
      {"cloud-", "vanto-cloud://localhost/app.js", {}, 200},
      {"cloud-abc", "http://vanto-cloud.localhost/app.js", {{"Origin", "http://vanto-cloud.localhost"}}, 200},
      {"cloud-abc", "HTTP://VANTO-CLOUD.LOCALHOST:80/app.js", {{"origin", "vanto-cloud://localhost"}}, 200},
      {"editor-1", "vanto-cloud://localhost/app.js", {}, 403},
      {"launcher-x", "vanto-cloud://localhost/app.js", {}, 403},
      {"cloud-abc", "vanto-cloud://LOCALHOST/app.js", {}, 403},
      {"cloud-abc", "vanto-cloud://localhost:8080/app.js", {}, 403},
      {"cloud-abc", "vanto-cloud://user@localhost/app.js", {}, 403},
      {"cloud-abc", "vanto-cloud://:pw@localhost/app.js", {}, 403},
      {"cloud-abc", "vanto-editor://localhost/app.js", {}, 403},
      {"cloud-abc", "not a url", {}, 403},
      {"cloud-abc", "vanto-cloud://localhost/app.js", {{"origin", "vanto-cloud://Localhost"}}, 403},
      {"cloud-abc", "vanto-cloud://localhost/app.js", {{"origin", "vanto-cloud://localhost/"}}, 403},
      {"cloud-abc", "vanto-cloud://localhost/app.js", {{"origin", "null"}}, 403},
      {"cloud-abc",
       "vanto-cloud://localhost/app.js",
       {{"origin", "http://evil.example"}, {"origin", "vanto-cloud://localhost"}},
       403},
  };
  for (const Case& c : cases) {
    const auto got = answer(c.webview, "GET", c.uri, c.headers);
    EXPECT_EQ(got.status, c.status) << c.webview << " " << c.uri;
    if (c.status == 403) {
      EXPECT_TRUE(got.headers.empty() && got.body.empty());
    }
  }
  EXPECT_THAT(service_.requests(), IsEmpty());
}

// After sign_in, forwarding depends on the path and not the method. The two desktop/client paths
// must match exactly, /fonts/, /designer/ and /glyphs match as prefixes (so /glyphsX goes too),
// and /api/charsets.json is forwarded. A trailing slash, a bare /fonts, the image and export
// paths, and non-GET requests for editor paths all give 404.
TEST_F(CloudSchemeTest, TheApiPathsGoToTheServiceAndTheRestDoesNot) {
  sign_in(first_token);
  struct Case {
    const char* method;
    const char* path;
    bool forwarded;
    int status;
  };
  const Case cases[] = {
      {"GET", "/desktop/client/fonts", true, 200},
      {"PROPFIND", "/desktop/client/font_ticket", true, 200},
      {"PUT", "/fonts/a/b", true, 200},
      {"GET", "/glyphsX", true, 200},
      {"DELETE", "/designer/x", true, 200},
      {"GET", "/api/charsets.json", true, 200},
      {"GET", "/desktop/client/fonts/", false, 404},
      {"GET", "/fonts", false, 404},
      {"GET", "/desktop/client/image", false, 404},
      {"GET", "/desktop/client/export", false, 404},
      {"PUT", "/edit/x", false, 404},
      {"POST", "/app.js", false, 404},
  };
  // The count is compared after each case, so a path forwarded by mistake fails at its own case
  // rather than only at the end.
  std::size_t forwarded = 0;
  for (const Case& c : cases) {
    // Every request but a GET carries a body: the stand-in reads an extension
    // method's request as a POST, which needs its length, and leaves a GET's
    // body unread on the connection.
    const std::string body = c.method == std::string("GET") ? "" : "b";
    const auto got = answer("cloud-abc", c.method, std::string("vanto-cloud://localhost") + c.path, {}, body);
    EXPECT_EQ(got.status, c.status) << c.method << " " << c.path;
    if (c.forwarded) ++forwarded;
    ASSERT_EQ(service_.requests().size(), forwarded) << c.path;
    if (c.forwarded) {
      EXPECT_EQ(service_.requests().back().method, c.method);
      EXPECT_EQ(service_.requests().back().path, c.path);
      EXPECT_EQ(service_.requests().back().body, body);
    }
  }
}

// Each entry is judged by how the service resolves it: backslashes act as slashes and ".."
// segments climb. For example, /glyphs\..\account\delete reads as /glyphs/../account/delete and
// resolves to /account/delete, which is outside the table, so it must be a 404.
TEST_F(CloudSchemeTest, APathTheServiceReadsOutsideTheTableNeverReachesIt) {
  sign_in(first_token);
  // Each is under a table path as the scheme's own address reads it, and
  // outside the table as the service's does.
  const char* bypasses[] = {
      "/glyphs\\..\\account\\delete",
      "/glyphs\\..\\desktop\\client\\export",
      "/glyphs\\%2e%2e\\account\\delete",
      "/glyphs\\%2E%2E\\desktop\\client\\export?uid=abc&ticket=t",
      "/glyphs//..\\..\\account\\delete",
      "/fonts/a\\..\\..\\account/delete",
      "/designer/x\\../..\\desktop/client/image?uid=abc&signed_id=s",
      "/api/charsets\\..\\..\\account",
      "/glyphs\\..",
      // Inside as sent, outside once a peer decodes it before routing.
      "/glyphs%2F..%2Faccount%2Fdelete",
      "/glyphs/%252e%252e/account",
      "/fonts/..;/account",
      "/glyphs%5c..%5caccount%5cdelete",
      "/designer/..%2F..%2Fdesktop%2Fclient%2Fexport?uid=abc&ticket=t",
      // Outside once a peer drops ";" parameters before it decodes, or keeps
      // "\" inside a segment.
      "/glyphs/%2e%2e;%2Fglyphs/account/delete",
      "/glyphs/..%3B%5Cglyphs/account/delete",
      "/fonts/%2E%2E;%2Ffonts/account/delete",
      "/designer/%252e%252e;%252Fdesigner/account/delete",
  };
  // Every method is tried, since routing does not depend on it, and each refusal must be a 404
  // with an empty body.
  for (const char* path : bypasses) {
    for (const std::string method : {"GET", "POST", "PUT", "PATCH", "DELETE", "PROPFIND"}) {
      const auto got = answer("cloud-abc", method, std::string("vanto-cloud://localhost") + path, {}, "b");
      EXPECT_EQ(got.status, 404) << method << " " << path;
      EXPECT_EQ(got.body, "") << method << " " << path;
    }
  }
  // None of the entries above reached the service under any method.
  EXPECT_THAT(service_.requests(), IsEmpty());

  // Paths the service reads inside the table arrive exactly as matched.
  struct Sent {
    const char* path;
    const char* target;
  };
  // Entries that resolve inside the table are sent in resolved form. For example, /fonts//..\x
  // reads as /fonts//../x, and the ".." drops the empty segment after the double slash, giving
  // /fonts/x. Percent-encoded slashes such as %2F and %252F stay encoded.
  const Sent sent[] = {
      {"/glyphs\\.\\x?a=1", "/glyphs/x?a=1"},
      {"/desktop\\client\\fonts", "/desktop/client/fonts"},
      {"/fonts//..\\x", "/fonts/x"},
      {"/glyphs/a%2Fb", "/glyphs/a%2Fb"},
      {"/fonts/x%252Fy%2Fz", "/fonts/x%252Fy%2Fz"},
  };
  for (const Sent& c : sent) {
    const auto got = answer("cloud-abc", "DELETE", std::string("vanto-cloud://localhost") + c.path, {}, "b");
    EXPECT_EQ(got.status, 200) << c.path;
    ASSERT_FALSE(service_.requests().empty()) << c.path;
    EXPECT_EQ(service_.requests().back().method, "DELETE");
    EXPECT_EQ(service_.requests().back().target, c.target);
  }
  // One request arrived per entry, so none was sent twice.
  EXPECT_EQ(service_.requests().size(), std::size(sent));
}

// A 64 KiB body cut off by a closed connection yields a bare 502 for both GET and POST, never a
// partial answer, and the following request to /fonts/b still succeeds.
TEST_F(CloudSchemeTest, AnAnswerWhoseConnectionClosesHalfwayThroughItsBodyIsABare502) {
  sign_in(first_token);
  service_.override_route("/fonts/a", {.status = 200,
                                       .header_lines = {"Content-Type: application/json"},
                                       .body = std::string(64 * 1024, 'f'),
                                       .close_mid_body = true});
  for (const char* method : {"GET", "POST"}) {
    const auto got =
        answer("cloud-abc", method, "vanto-cloud://localhost/fonts/a", {}, method == std::string("GET") ? "" : "b");
    EXPECT_EQ(got.status, 502) << method;
    EXPECT_THAT(got.headers, IsEmpty()) << method;
    EXPECT_EQ(got.body, "") << method;
  }
  // The next request of the page finds the service as before.
  EXPECT_EQ(answer("cloud-abc", "GET", "vanto-cloud://localhost/fonts/b").status, 200);
}

// The page's headers are filtered on the way out. Accept is replaced by application/json, and only
// the first X-Window-Id is kept. Content-Type, If-Match, X-Vanto-Drafts and
// X-Component-Schema-Version pass, while Origin, Cookie and X-Other are dropped. The page's
// Authorization is replaced by a single value of the session's own, checked here by its length of
// 83. The query goes on as sent, escapes included.
TEST_F(CloudSchemeTest, TheServiceReceivesWhatTheShellMustSendAndNothingOfThePagesOwn) {
  sign_in(first_token, service_.site_url() + "/base/?site=1");
  const auto got = answer("cloud-abc", "POST", "vanto-cloud://localhost/desktop/client/fonts?q=a%20b&r",
                          {{"Origin", "vanto-cloud://localhost"},
                           {"Cookie", "session=1"},
                           {"Authorization", "Bearer page"},
                           {"Accept", "text/html"},
                           {"Content-Type", "application/json"},
                           {"X-Window-Id", "w1"},
                           {"X-Window-Id", "w2"},
                           {"If-Match", "\"e\""},
                           {"X-Vanto-Drafts", "d"},
                           {"X-Component-Schema-Version", "7"},
                           {"X-Other", "o"}},
                          "{\"a\":1}");
  EXPECT_EQ(got.status, 200);
  ASSERT_EQ(service_.requests().size(), 1u);
  const auto requests = service_.requests();
  const auto& seen = requests.front();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/desktop/client/fonts");
  EXPECT_EQ(seen.query, "q=a%20b&r");
  EXPECT_EQ(seen.body, "{\"a\":1}");
  const auto bearer = seen.header_values("authorization");
  ASSERT_EQ(bearer.size(), 1u);
  EXPECT_EQ(bearer.front().size(), 83u);
  EXPECT_THAT(seen.header_values("accept"), ElementsAre("application/json"));
  EXPECT_THAT(seen.header_values("content-type"), ElementsAre("application/json"));
  EXPECT_THAT(seen.header_values("x-window-id"), ElementsAre("w1"));
  EXPECT_THAT(seen.header_values("if-match"), ElementsAre("\"e\""));
  EXPECT_THAT(seen.header_values("x-vanto-drafts"), ElementsAre("d"));
  EXPECT_THAT(seen.header_values("x-component-schema-version"), ElementsAre("7"));
  for (const char* kept_back : {"origin", "cookie", "x-other"})
    EXPECT_THAT(seen.header_values(kept_back), IsEmpty()) << kept_back;
  // The answer as the page gets it.
  EXPECT_EQ(got.headers.front().value, "application/json");
  // The service's answer echoes the body it read as base64; decoding it shows the JSON arrived
  // byte for byte.
  const auto echo = Json::parse(got.body);
  EXPECT_EQ(support::text::decode_base64(echo["body_base64"].get<std::string>()).value_or(""), "{\"a\":1}");
}

// A path /rails/active_storage/blobs/[redirect/ or proxy/]ID/NAME becomes GET
// /desktop/client/image. The uid comes from the webview's current address and the signed_id is the
// ID percent-encoded; the page's own query is dropped.
TEST_F(CloudSchemeTest, BlobPathsBecomeImageRequestsOfTheShownProject) {
  sign_in(first_token);
  struct Case {
    const char* tail;
    const char* query;  // nullptr: 404, nothing sent
  };
  // In the worked cases, a=b%c becomes a%3Db%25c, with = and % escaped. The space in "x y" reaches
  // the id already escaped as %20, whose % is escaped again into %2520. Two prefixes, an extra
  // segment, an empty ID or name, or no name at all give 404.
  const Case cases[] = {
      {"redirect/a=b%c/pic.png", "uid=abc&signed_id=a%3Db%25c"},
      {"proxy/x y/pic.png", "uid=abc&signed_id=x%2520y"},
      {"plain/pic.png", "uid=abc&signed_id=plain"},
      {"redirect/proxy/id/pic.png", nullptr},
      {"proxy/id/a/pic.png", nullptr},
      {"id/a/pic.png", nullptr},
      {"idonly", nullptr},
      {"/pic.png", nullptr},
      {"id/", nullptr},
      // The service's reading: a backslash ends a segment.
      {"redirect\\id\\pic.png", "uid=abc&signed_id=id"},
      {"id/a\\pic.png", nullptr},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    const auto got =
        answer("cloud-abc", "GET",
               std::string("vanto-cloud://localhost/rails/active_storage/blobs/") + c.tail + "?page=query");
    // A refused path must leave the request count unchanged.
    if (c.query == nullptr) {
      EXPECT_EQ(got.status, 404) << c.tail;
      EXPECT_EQ(service_.requests().size(), sent) << c.tail;
      continue;
    }
    EXPECT_EQ(got.status, 200) << c.tail;
    ASSERT_EQ(service_.requests().size(), ++sent) << c.tail;
    const auto requests = service_.requests();
    const auto& seen = requests.back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/desktop/client/image");
    EXPECT_EQ(seen.query, c.query) << c.tail;
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(got.headers.front().value, "image/png");
  }
}

// The uid is the single segment after /edit/ in the address the webview currently shows. An empty
// segment, a second segment, another first segment or an escaped character all give 404 without
// contacting the service, while letters, digits and an underscore, as in Other_9, pass.
TEST_F(CloudSchemeTest, ABlobNeedsAValidUidInTheWebViewsCurrentAddress) {
  sign_in(first_token);
  const std::string blob = "vanto-cloud://localhost/rails/active_storage/blobs/id/pic.png";
  for (const char* address : {"vanto-cloud://localhost/edit/", "vanto-cloud://localhost/edit/abc/x",
                              "vanto-cloud://localhost/other/abc", "vanto-cloud://localhost/edit/a%20b"}) {
    ASSERT_TRUE(shell_.platform().navigate("cloud-abc", address));
    EXPECT_EQ(answer("cloud-abc", "GET", blob).status, 404) << address;
  }
  EXPECT_THAT(service_.requests(), IsEmpty());
  ASSERT_TRUE(shell_.platform().navigate("cloud-abc", "vanto-cloud://localhost/edit/Other_9"));
  EXPECT_EQ(answer("cloud-abc", "GET", blob).status, 200);
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_EQ(service_.requests().front().query, "uid=Other_9&signed_id=id");
}

// Without a session the editor page is 401. With one, the site's scheme maps https to wss and http
// to ws, the host and port are kept, and the path, query and fragment are replaced by /cable. A
// second sign_in changes the address in the next page.
TEST_F(CloudSchemeTest, TheEditorPageCarriesTheSessionsCableAddress) {
  EXPECT_EQ(answer("cloud-abc", "GET", "vanto-cloud://localhost/edit/abc").status, 401) << "no session: no address";
  sign_in(first_token, "https://cloud.example:8443/base/?x#y");
  const auto page = answer("cloud-abc", "GET", "vanto-cloud://localhost/edit/abc");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, R"(<meta name="desktop-cable-url" content="wss://cloud.example:8443/cable">)");
  sign_in(first_token, "http://localhost:4000");
  EXPECT_EQ(answer("cloud-abc", "GET", "vanto-cloud://localhost/edit/abc").body,
            R"(<meta name="desktop-cable-url" content="ws://localhost:4000/cable">)");
  EXPECT_EQ(answer("cloud-abc", "GET", "vanto-cloud://localhost/index.html").status, 401)
      << "only the editor path gets the address";
}

// Starts the shell with a failure where the resources folder would be.
class CloudSchemeWithoutResourcesTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    start(support::fail("the program's folder is unknown"));
  }
};

// Only file requests depend on the folder: app.js is a 500 while the fonts API still goes through
// with a 200.
TEST_F(CloudSchemeWithoutResourcesTest, EditorFilesAre500ButTheServiceIsStillReached) {
  sign_in(first_token);
  auto file = get("cloud-abc", "vanto-cloud://localhost/app.js");
  EXPECT_EQ(answer_of(file).status, 500);
  auto api = get("cloud-abc", "vanto-cloud://localhost/desktop/client/fonts");
  EXPECT_EQ(answer_of(api).status, 200);
}

}  // namespace
}  // namespace cloud_test
