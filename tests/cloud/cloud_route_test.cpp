// The router's decision for paths that the scheme's own address and the cloud
// site's address read differently: backslashes, "." and ".." segments plain
// and percent-encoded, encoded separators, doubled slashes, for every method.
// The decision is the one the service's reading makes, and a forwarded
// request goes to exactly the path that was matched. A path of the table
// whose decoded reading (encoded separators and dots, ";" parameters, "//")
// would fall in another row, or in none, is refused.

#include "cloud/cloud_route.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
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
    // An encoded separator is none to either address: sent as written while
    // decoding it leaves the row.
    {"/glyphs/a%2Fb", "/glyphs/a%2Fb", Goes::service},
    {"/fonts/x%5C..%5Cy", "/fonts/x%5C..%5Cy", Goes::service},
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
  std::string path;                    // as the page asked, and as the site's address reads it too
  std::optional<std::string> reading;  // one reading by a lenient peer; none: decoding never settles
  bool forwarded;                      // else an empty 404 for every method
};

const LenientCase lenient_cases[] = {
    // Out of the row once decoded, dot segments resolved.
    {"/glyphs%2F..%2Faccount%2Fdelete", "/account/delete", false},
    {"/glyphs/%252e%252e/account", "/account", false},
    {"/fonts/..;/account", "/account", false},
    {"/glyphs%2f..%2faccount", "/account", false},
    {"/glyphs%5C..%5Caccount", "/account", false},
    {"/glyphs%5c..%5caccount%5cdelete", "/account/delete", false},
    {"/glyphs/..%2F..%2Faccount", "/account", false},
    {"/glyphs/..%5c..%5caccount", "/account", false},
    {"/glyphs%252F..%252Faccount", "/account", false},
    {"/glyphs%25252F..%25252Faccount", "/account", false},
    // Decoded twice, every escape: "%25%32%46" is "%2F", then "/".
    {"/glyphs%25%32%46..%25%32%46account", "/account", false},
    // Decoded once only: decoded to the end it would stay under /glyphs.
    {"/glyphs/a%252Fb%2F..%2F..%2Faccount", "/account", false},
    {"/glyphs;v%2F..%2Faccount", "/account", false},
    {"/fonts/%2E%2E;x%2Faccount", "/account", false},
    // "//" merged, as many servers do before they route.
    {"/fonts//..%2Faccount", "/account", false},
    {"/designer/..%2F..%2Fx", "/x", false},
    // Into another row is no better than out of the table.
    {"/designer/x%2F..%2F..%2Ffonts/y", "/fonts/y", false},
    {"/api/charsets%2F..%2F..%2Fdesktop%2Fclient%2Ffonts", "/desktop/client/fonts", false},
    {"/glyphs/" + encoded_percent(cloud::max_path_decodings + 1), std::nullopt, false},
    // Every reading stays in the row: forwarded as the page wrote it.
    {"/glyphs/a%2Fb", "/glyphs/a/b", true},
    {"/glyphs%2Fa", "/glyphs/a", true},
    {"/fonts/a%2F.%2Fb", "/fonts/a/b", true},
    {"/fonts/x%2F..%2Fy", "/fonts/y", true},
    {"/fonts/a//b", "/fonts/a/b", true},
    {"/designer/a%5Cb", "/designer/a/b", true},
    {"/glyphs;v=1/a", "/glyphs/a", true},
    {"/api/charsets;lang=en", "/api/charsets", true},
    {"/glyphs/%25", "/glyphs/%", true},
    {"/glyphs/" + encoded_percent(cloud::max_path_decodings), "/glyphs/%", true},
    {"/glyphs/%E2%9C%93", "/glyphs/\xE2\x9C\x93", true},
};

TEST(CloudRoute, ATablePathIsForwardedOnlyWhileEveryLenientReadingStaysInItsRow) {
  for (const LenientCase& c : lenient_cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(cloud::service_path(c.path), c.path);
    const auto readings = cloud::lenient_path_readings(c.path);
    if (c.reading) {
      ASSERT_TRUE(readings.has_value());
      EXPECT_THAT(*readings, ::testing::Contains(*c.reading));
    } else {
      EXPECT_FALSE(readings.has_value());
    }
    for (const std::string method : methods) {
      SCOPED_TRACE(method);
      const std::string uri = "vanto-cloud://localhost" + c.path + "?q=1";
      const auto route = cloud::route_cloud_request(
          {.method = method, .uri = uri, .headers = {{"content-type", "application/json"}}, .body = "b"});
      if (c.forwarded) {
        const auto* service = std::get_if<cloud::ServiceCloudRequest>(&route);
        EXPECT_TRUE(service != nullptr && service->request.uri == uri) << "not forwarded as written";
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
