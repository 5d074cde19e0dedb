// The router's decision for paths that the scheme's own address and the cloud
// site's address read differently: backslashes, "." and ".." segments plain
// and percent-encoded, encoded separators, doubled slashes, for every method.
// The decision is the one the service's reading makes, and a forwarded
// request goes to exactly the path that was matched. A path of the table
// that a lenient peer could read in another row, or in none, in some order
// of its steps (decodings, ";" parameters, "\", "//", dot segments), is
// refused; so is one with ";", "\" or a dot segment after some decoding,
// even where every order keeps it in its row.

#include "cloud/cloud_route.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <variant>

#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_paths.hpp"
#include "cloud/lenient_path_reading.hpp"
#include "common/headless/page_calls.hpp"
#include "support/url/url.hpp"

namespace cloud_test {
namespace {

using support::url::Url;

enum class Goes { service, editor_file, blob };

struct PathCase {
  const char* path;     // as the page asked, after "vanto-cloud://localhost"
  const char* read_as;  // the path as the cloud site's address reads it
  Goes get;             // where a GET goes; any other method is refused unless this is `service`
};

const PathCase path_cases[] = {
    // Out of the table through a backslash: the service would resolve these.
    {"/glyphs\\..\\account\\delete", "/account/delete", Goes::editor_file},
    {"/glyphs\\..\\desktop\\client\\export", "/desktop/client/export", Goes::editor_file},
    {"/glyphs\\%2e%2e\\account\\delete", "/account/delete", Goes::editor_file},
    {"/glyphs\\%2E%2E\\account", "/account", Goes::editor_file},
    {"/glyphs\\.%2e\\account", "/account", Goes::editor_file},
    {"/glyphs\\..", "/", Goes::editor_file},
    {"/glyphs//..\\..\\account", "/account", Goes::editor_file},
    {"/fonts/a\\..\\..\\account", "/account", Goes::editor_file},
    {"/fonts\\..//account", "//account", Goes::editor_file},
    {"/designer/x\\..\\..\\account\\delete", "/account/delete", Goes::editor_file},
    {"/api/charsets\\..\\..\\desktop/client/export", "/desktop/client/export", Goes::editor_file},
    {"/desktop/client/fonts\\", "/desktop/client/fonts/", Goes::editor_file},
    {"/desktop/client/fonts\\.", "/desktop/client/fonts/", Goes::editor_file},
    // Dot segments that both addresses resolve.
    {"/glyphs/%2e%2e/account/delete", "/account/delete", Goes::editor_file},
    {"/glyphs/%2E./account", "/account", Goes::editor_file},
    {"/fonts/./../account", "/account", Goes::editor_file},
    {"/fonts/%2e%2e/x", "/x", Goes::editor_file},
    // Inside the table as the service reads it, sent as it reads it.
    {"/glyphs\\x", "/glyphs/x", Goes::service},
    {"/glyphs\\.\\x", "/glyphs/x", Goes::service},
    {"/desktop\\client\\fonts", "/desktop/client/fonts", Goes::service},
    {"/fonts//..\\x", "/fonts/x", Goes::service},
    {"/fonts/a//b", "/fonts/a//b", Goes::service},
    {"/api\\charsets", "/api/charsets", Goes::service},
    // An encoded separator is none to either address: sent as written.
    {"/glyphs/a%2Fb", "/glyphs/a%2Fb", Goes::service},
    // Not in the table either way.
    {"//glyphs/x", "//glyphs/x", Goes::editor_file},
    // Blob paths, read the same way.
    {"/rails\\active_storage\\blobs\\id\\pic.png", "/rails/active_storage/blobs/id/pic.png", Goes::blob},
    {"/rails/active_storage/blobs/id/a\\pic.png", "/rails/active_storage/blobs/id/a/pic.png", Goes::blob},
    {"/rails/active_storage/blobs/x\\..\\..\\..\\glyphs\\y", "/rails/glyphs/y", Goes::editor_file},
};

constexpr const char* methods[] = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS", "PROPFIND"};

TEST(CloudRoute, MatchesThePathAsTheSiteReadsItForEveryMethod) {
  const auto site = Url::parse("https://cloud.example:8443/base/");
  ASSERT_TRUE(site);
  for (const PathCase& c : path_cases) {
    for (const std::string method : methods) {
      SCOPED_TRACE(method + " " + c.path);
      const framework::SchemeRequest request{.method = method,
                                             .uri = std::string("vanto-cloud://localhost") + c.path + "?q='1'",
                                             .headers = {{"content-type", "application/json"}},
                                             .body = "b"};
      const auto route = cloud::route_cloud_request(request);
      if (c.get == Goes::service) {
        const auto* service = std::get_if<cloud::ServiceCloudRequest>(&route);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->request.uri, std::string("vanto-cloud://localhost") + c.read_as + "?q='1'");
        EXPECT_EQ(service->request.method, method);
        EXPECT_EQ(service->request.body, "b");
        EXPECT_EQ(service->request.headers.size(), 1u);
        // The address that goes out has exactly the path that was matched.
        const auto outgoing = cloud::outgoing_cloud_request(*site, "t", service->request);
        ASSERT_TRUE(outgoing) << outgoing.error();
        EXPECT_EQ(outgoing->url, std::string("https://cloud.example:8443") + c.read_as + "?q=%271%27");
        EXPECT_EQ(Url::parse(outgoing->url)->path(), c.read_as);
        continue;
      }
      if (method != "GET") {
        const auto* refused = std::get_if<cloud::RefusedCloudRequest>(&route);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->status, 404);
        continue;
      }
      if (c.get == Goes::blob) {
        const auto* blob = std::get_if<cloud::BlobImageRest>(&route);
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(std::string(cloud::blob_prefix) + blob->rest, c.read_as);
        continue;
      }
      const auto* file = std::get_if<cloud::EditorFileRequest>(&route);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->path, c.read_as);
    }
  }
}

// `count` times "25" after a "%": it takes that many decodings to settle.
std::string encoded_percent(std::size_t count) {
  std::string text = "%";
  for (std::size_t i = 0; i < count; ++i) text += "25";
  return text;
}

struct LenientCase {
  std::string path;  // as the page asked, and as the site's address reads it too
  bool forwarded;    // else an empty 404 for every method
};

// Beside a refused path, or above a group of them, how some peer reads it.
const LenientCase lenient_cases[] = {
    // Out of the row once decoded, dot segments resolved.
    {"/glyphs%2F..%2Faccount%2Fdelete", false},                            // "/account/delete"
    {"/glyphs/%252e%252e/account", false},                                 // "/account"
    {"/fonts/..;/account", false},                                         // "/account"
    {"/glyphs%2f..%2faccount", false},                                     // "/account"
    {"/glyphs%5C..%5Caccount", false},                                     // "/account"
    {"/glyphs%5c..%5caccount%5cdelete", false},                            // "/account/delete"
    {"/glyphs/..%2F..%2Faccount", false},                                  // "/account"
    {"/glyphs/..%5c..%5caccount", false},                                  // "/account"
    {"/glyphs%252F..%252Faccount", false},                                 // "/account"
    {"/glyphs%25252F..%25252Faccount", false},                             // "/account"
    {"/glyphs%25%32%46..%25%32%46account", false},                         // decoded twice, every escape: "/account"
    {"/glyphs/a%252Fb%2F..%2F..%2Faccount", false},                        // decoded once only: "/account"
    {"/glyphs;v%2F..%2Faccount", false},                                   // "/account"
    {"/fonts/%2E%2E;x%2Faccount", false},                                  // "/account"
    {"/fonts//..%2Faccount", false},                                       // "//" merged first: "/account"
    {"/designer/..%2F..%2Fx", false},                                      // "/x"
    {"/designer/x%2F..%2F..%2Ffonts/y", false},                            // into another row: "/fonts/y"
    {"/api/charsets%2F..%2F..%2Fdesktop%2Fclient%2Ffonts", false},         // "/desktop/client/fonts"
    {"/glyphs/" + encoded_percent(cloud::max_path_decodings + 1), false},  // decoding never settles
    // Parameters dropped before a decoding: "/account/delete".
    {"/glyphs/%2e%2e;%2Fglyphs/account/delete", false},
    {"/fonts/%2E%2E;%2Ffonts/account/delete", false},
    {"/glyphs/%2E%2e;%2fglyphs/account/delete", false},
    {"/glyphs/%2e%2e;x%2Fglyphs/account/delete", false},
    {"/designer/%252e%252e;%252Fdesigner/account/delete", false},  // then decoded twice
    {"/fonts/%252E%252E;%252Ffonts/account/delete", false},
    {"/glyphs/%25252e%25252e;%25252Fglyphs/account/delete", false},
    // Parameters dropped after decoding, "\" a character: "/account/delete".
    {"/glyphs/..%3B%5Cglyphs/account/delete", false},
    {"/glyphs/..%3b%5cglyphs/account/delete", false},
    {"/glyphs/..%253B%255Cglyphs/account/delete", false},
    {"/fonts/..%3Bx%5Cfonts/account/delete", false},
    {"/glyphs/..;x/account", false},  // "/account"
    // "\" a character: "/account"; as "/" it stays in the row.
    {"/glyphs/a%5Cb%2F..%2F..%2Faccount", false},
    {"/glyphs%5Ch%2F..%2Faccount", false},
    // Dot segments resolved after each decoding, as a chain of peers does:
    // "/account/delete"; resolved once, at the end, it stays in the row.
    {"/glyphs/a%252Fb%2F..%2Fc%252F..%252F..%252Faccount%252Fdelete", false},
    // No peer reads these outside their row, but ";", "\" or a dot segment
    // at some decoding is enough to be refused.
    {"/fonts/a%2F.%2Fb", false},
    {"/fonts/x%2F..%2Fy", false},
    {"/fonts/x%5C..%5Cy", false},
    {"/designer/a%5Cb", false},
    {"/glyphs;v=1/a", false},
    {"/api/charsets;lang=en", false},
    // Every reading stays in the row: forwarded as the page wrote it.
    {"/glyphs", true},
    {"/glyphsX", true},
    {"/fonts/a/b", true},
    {"/designer/x", true},
    {"/api/charsets", true},
    {"/api/charsets.json", true},
    {"/desktop/client/fonts", true},
    {"/desktop/client/font_ticket", true},
    {"/glyphs/a%2Fb", true},
    {"/glyphs%2Fa", true},
    {"/fonts/a//b", true},
    {"/glyphs/a%2ejson", true},
    {"/glyphs/%25", true},
    {"/glyphs/" + encoded_percent(cloud::max_path_decodings), true},
    {"/glyphs/%E2%9C%93", true},
};

TEST(CloudRoute, ATablePathIsForwardedOnlyWhileEveryLenientReadingStaysInItsRow) {
  for (const LenientCase& c : lenient_cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(cloud::service_path(c.path), c.path);
    for (const std::string method : methods) {
      SCOPED_TRACE(method);
      const std::string uri = "vanto-cloud://localhost" + c.path + "?q=1";
      const auto route = cloud::route_cloud_request(
          {.method = method, .uri = uri, .headers = {{"content-type", "application/json"}}, .body = "b"});
      if (c.forwarded) {
        const auto* service = std::get_if<cloud::ServiceCloudRequest>(&route);
        EXPECT_TRUE(service != nullptr && service->request.uri == uri && service->request.body == "b")
            << "not forwarded as written";
        continue;
      }
      const auto* refused = std::get_if<cloud::RefusedCloudRequest>(&route);
      EXPECT_TRUE(refused != nullptr && refused->status == 404) << "not refused with a 404";
    }
  }
}

TEST(CloudRoute, AnAddressWithoutAPathIsTheRoot) {
  const auto route = cloud::route_cloud_request(test_support::get_request("vanto-cloud://localhost"));
  const auto* file = std::get_if<cloud::EditorFileRequest>(&route);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, "/");
}

TEST(CloudRoute, ABlobsFileNameEndsAtABackslashToo) {
  const auto shown = Url::parse("vanto-cloud://localhost/edit/abc");
  ASSERT_TRUE(shown);
  struct Case {
    const char* path;
    const char* signed_id;  // nullptr: 404
  };
  const Case cases[] = {
      {"/rails\\active_storage\\blobs\\redirect\\id\\pic.png", "id"},
      {"/rails/active_storage/blobs/proxy\\id/pic.png", "id"},
      {"/rails/active_storage/blobs/id/a\\pic.png", nullptr},
      {"/rails/active_storage/blobs/redirect/id\\a\\pic.png", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto route =
        cloud::route_cloud_request(test_support::get_request(std::string("vanto-cloud://localhost") + c.path));
    const auto* blob = std::get_if<cloud::BlobImageRest>(&route);
    ASSERT_NE(blob, nullptr);
    const auto image = cloud::route_blob_image(blob->rest, *shown);
    if (c.signed_id == nullptr) {
      ASSERT_TRUE(std::holds_alternative<cloud::RefusedCloudRequest>(image));
      EXPECT_EQ(std::get<cloud::RefusedCloudRequest>(image).status, 404);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<cloud::ServiceCloudRequest>(image));
    EXPECT_EQ(std::get<cloud::ServiceCloudRequest>(image).request.uri,
              std::string("vanto-cloud://localhost/desktop/client/image?uid=abc&signed_id=") + c.signed_id);
  }
}

}  // namespace
}  // namespace cloud_test
