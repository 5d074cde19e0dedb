// serve_editor_asset over a folder of editor files: which paths name which
// file, the policy, and the editor page's cable address.

#include "cloud/editor_asset.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/temp_dir.hpp"

namespace cloud_test {
namespace {

using support::http::Header;
using ::testing::ElementsAre;

// Two empty cable markers surround other markup, so the tests can check that every marker is
// filled, not only the first.
const std::string page =
    R"(<meta name="desktop-cable-url" content=""><p>a</p><meta name="desktop-cable-url" content="">)";

// The folder holds files with non-UTF-8 bytes, an upper-case extension, no extension, and a
// directory named dir.js, each a case the path rules must sort.
class EditorAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("index.html", page);
    write("app.js", "js\xFF");
    write("a/b-c_d.2.css", "css");
    write("fonts/x.otf", "otf");
    write("m.wasm", "wasm");
    write("other.html", "<p>\xFF</p>");
    write("f.woff2", "woff2");
    write("u.JS", "upper");
    write("noext", "none");
    std::filesystem::create_directories(folder_.path() / "dir.js");
  }

  void write(const std::string& relative, const std::string& bytes) {
    const auto file = folder_.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    // The file is written in binary mode so the bytes on disk, 0xFF included, are exactly those
    // given.
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The cable string is parsed into a Url and dereferenced directly, so it must be a valid URL;
  // nullopt stands for a session without a cable address.
  framework::SchemeResponse serve(const std::string& path, const std::optional<std::string>& cable = std::nullopt) {
    std::optional<support::url::Url> address;
    if (cable) address = *support::url::Url::parse(*cable);
    return cloud::serve_editor_asset(folder_.path(), path, address);
  }

  test_support::TempDir folder_;
};

// Only regular files with the lower-case extensions js, css, otf, wasm and html are served.
// Leading slashes may repeat, but 404 follows from an empty inner segment, a segment starting with
// a dot, "..", an escape, a space, a backslash or a colon. A 65-character uid after /edit/ or a
// trailing slash after the uid is also a 404.
TEST_F(EditorAssetTest, PathsNameTheirFilesOrAre404) {
  struct Case {
    const char* path;
    int status;
    const char* type;
  };
  const std::string long_uid_path = "/edit/" + std::string(65, 'u');
  const Case cases[] = {
      {"/app.js", 200, "text/javascript"},
      {"///app.js", 200, "text/javascript"},
      {"/a/b-c_d.2.css", 200, "text/css"},
      {"/fonts/x.otf", 200, "font/otf"},
      {"/m.wasm", 200, "application/wasm"},
      {"/other.html", 200, "text/html; charset=utf-8"},
      {"/f.woff2", 404, nullptr},
      {"/u.JS", 404, nullptr},
      {"/noext", 404, nullptr},
      {"/missing.js", 404, nullptr},
      {"/dir.js", 404, nullptr},
      {"/", 404, nullptr},
      {"", 404, nullptr},
      {"/a//b-c_d.2.css", 404, nullptr},
      {"/a/", 404, nullptr},
      {"/.hidden.js", 404, nullptr},
      {"/a/../app.js", 404, nullptr},
      {"/a%2Fb.js", 404, nullptr},
      {"/a b.js", 404, nullptr},
      {"/a\\b.js", 404, nullptr},
      {"/c:app.js", 404, nullptr},
      {long_uid_path.c_str(), 404, nullptr},
      {"/edit/abc/", 404, nullptr},
  };
  for (const Case& c : cases) {
    const auto answer = serve(c.path, "ws://127.0.0.1:5000/cable");
    EXPECT_EQ(answer.status, c.status) << c.path;
    if (c.type == nullptr) {
      EXPECT_TRUE(answer.headers.empty() && answer.body.empty()) << c.path;
    } else {
      // Each served case carries three headers in order: its type, the policy and nosniff.
      ASSERT_EQ(answer.headers.size(), 3u) << c.path;
      EXPECT_EQ(answer.headers[0], (Header{"Content-Type", c.type})) << c.path;
    }
  }
}

// Files other than the editor page go out unchanged, 0xFF included, with connect-src limited to
// 'self'.
TEST_F(EditorAssetTest, AnOrdinaryFileGoesOutByteForByteUnderTheSelfOnlyPolicy) {
  for (const char* path : {"/app.js", "/other.html"}) {
    const auto answer = serve(path, "ws://127.0.0.1:5000/cable");
    EXPECT_EQ(answer.body, path == std::string("/app.js") ? "js\xFF" : "<p>\xFF</p>");
    EXPECT_EQ(answer.headers[1],
              (Header{"Content-Security-Policy",
                      "default-src 'self'; connect-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; "
                      "style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; frame-src 'none'; "
                      "form-action 'none'; base-uri 'none'"}));
    EXPECT_EQ(answer.headers[2], (Header{"X-Content-Type-Options", "nosniff"}));
  }
}

// The page now ends in 0xC3 followed by "(", which is not a valid UTF-8 sequence. The lone byte is
// replaced by U+FFFD, encoded EF BF BD, and "(" is kept. Every marker gets the cable address, and
// connect-src adds its origin (scheme, host and port) without the path.
TEST_F(EditorAssetTest, TheEditorPageGetsTheCableAddressInEachMarkerAndItsOrigin) {
  write("index.html", page + "\xC3(");
  struct Case {
    const char* cable;
    const char* origin;
  };
  for (const Case c : {Case{"ws://127.0.0.1:5000/cable", "ws://127.0.0.1:5000"},
                       Case{"wss://cloud.example/cable", "wss://cloud.example"}}) {
    const auto answer = serve("/edit/A-b_9", c.cable);
    ASSERT_EQ(answer.status, 200);
    EXPECT_THAT(answer.headers,
                ElementsAre(Header{"Content-Type", "text/html; charset=utf-8"},
                            Header{"Content-Security-Policy",
                                   std::string("default-src 'self'; connect-src 'self' ") + c.origin +
                                       "; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'self' "
                                       "'unsafe-inline'; img-src 'self' blob: data:; frame-src 'none'; form-action "
                                       "'none'; base-uri 'none'"},
                            Header{"X-Content-Type-Options", "nosniff"}));
    const std::string filled = std::string(R"(<meta name="desktop-cable-url" content=")") + c.cable + "\">";
    EXPECT_EQ(answer.body, filled + "<p>a</p>" + filled + "\xEF\xBF\xBD(");
  }
}

// A missing cable address gives a bare 401 for the editor page under /edit/abc, /index.html and
// //index.html. Once index.html is gone the answer is 404, so the file's absence is checked before
// the address.
TEST_F(EditorAssetTest, TheEditorPageWithoutACableAddressIs401AndAMissingOneIs404) {
  for (const char* path : {"/edit/abc", "/index.html", "//index.html"}) {
    const auto answer = serve(path);
    EXPECT_EQ(answer.status, 401) << path;
    EXPECT_TRUE(answer.headers.empty() && answer.body.empty());
  }
  std::filesystem::remove(folder_.path() / "index.html");
  EXPECT_EQ(serve("/edit/abc").status, 404);
}

}  // namespace
}  // namespace cloud_test
