// The router's decision for paths that the scheme's own address and the cloud
// site's address read differently: backslashes, "." and ".." segments plain
// and percent-encoded, encoded separators, doubled slashes, for every method.
// The decision is the one the service's reading makes, and a forwarded
// request goes to exactly the path that was matched.

#include "cloud/cloud_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_paths.hpp"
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
    // Inside the table as the service reads it, sent as it reads it.
    {"/glyphs\\x", "/glyphs/x", Goes::service},
    {"/glyphs\\.\\x", "/glyphs/x", Goes::service},
    {"/desktop\\client\\fonts", "/desktop/client/fonts", Goes::service},
    {"/fonts//..\\x", "/fonts/x", Goes::service},
    {"/fonts/a//b", "/fonts/a//b", Goes::service},
    {"/api\\charsets", "/api/charsets", Goes::service},
    // Encoded separators are no separators to either address: sent as written.
    {"/glyphs%5c..%5caccount%5cdelete", "/glyphs%5c..%5caccount%5cdelete", Goes::service},
    {"/glyphs%5C..%5Caccount", "/glyphs%5C..%5Caccount", Goes::service},
    {"/glyphs%2f..%2faccount", "/glyphs%2f..%2faccount", Goes::service},
    {"/glyphs/..%2F..%2Faccount", "/glyphs/..%2F..%2Faccount", Goes::service},
    {"/glyphs/..%5c..%5caccount", "/glyphs/..%5c..%5caccount", Goes::service},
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
