// A cloud web view's page and requests under the `vanto-cloud` scheme, on
// the GTK platform: the editor page from the runtime's editor files with its
// cable address and policy, and its API and image requests at the stand-in
// cloud service with the credential.

#include <gmock/gmock.h>

#include <string>

#include "cloud/bearer_credential.hpp"
#include "cloud_page_test.hpp"
#include "common/http/raw_loopback_server.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to CloudPageTest; it only gives these tests a suite name of their own.
class CloudSchemeTest : public CloudPageTest {};

TEST_F(CloudSchemeTest, TheEditorPageCarriesTheCableAddressAndItsFetchesReachTheService) {
  // One script reads the title, the address and the desktop-cable-url meta tag, and the answer's
  // "value" holds all three as an object.
  const Json page = in_page(R"js(
    return { title: document.title, url: location.href,
             cable: document.querySelector('meta[name="desktop-cable-url"]').content };
  )js");
  EXPECT_EQ(page["value"]["title"], "Cloud editor");
  EXPECT_EQ(page["value"]["cable"], "ws://127.0.0.1:" + std::to_string(service_.port()) + "/cable");

  // The page asks for text/html and sends a window id, and the checks below show what the service
  // gets instead.
  const Json fetched = in_page(R"js(
    const answer = await fetch('/desktop/client/fonts', { headers: { 'accept': 'text/html', 'x-window-id': 'w1' } });
    return { status: answer.status, type: answer.headers.get('content-type'), body: await answer.json() };
  )js");
  EXPECT_EQ(fetched["value"]["status"], 200) << fetched.dump();
  EXPECT_EQ(fetched["value"]["type"], "application/json");
  EXPECT_EQ(fetched["value"]["body"]["projects"][0]["uid"], "abc");
  const auto requests = service_.requests();
  // Exactly one request must reach service_, the fetch above, so nothing else in the page called
  // the service.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().path, "/desktop/client/fonts");
  // The authorization header must appear once, as the bearer form of cloud_token.
  EXPECT_TRUE(requests.front().header_values("authorization") ==
              std::vector<std::string>{cloud::bearer_credential(cloud_token)})
      << "the credential did not arrive as sent";
  // The page's accept header is replaced by application/json, x-window-id passes unchanged, and no
  // origin header is sent.
  EXPECT_THAT(requests.front().header_values("accept"), ElementsAre("application/json"));
  EXPECT_THAT(requests.front().header_values("x-window-id"), ElementsAre("w1"));
  EXPECT_THAT(requests.front().header_values("origin"), IsEmpty());
}

TEST_F(CloudSchemeTest, TheEditorPageWithoutACharsetOfItsOwnIsReadInTheCharsetItsAnswerNames) {
  // Its file has "Café" in UTF-8 and no <meta charset>: only the content type names it.
  const Json page = in_page(
      "return { charset: document.characterSet, "
      "word: document.getElementById('word').textContent };");
  // The charset comes from the answer's content type alone, and the next check shows the é read as
  // one character.
  EXPECT_EQ(page["value"]["charset"], "UTF-8") << page.dump();
  EXPECT_EQ(page["value"]["word"], "Caf\u00e9");
}

TEST_F(CloudSchemeTest, ABlobImageLoadsFromTheServicesImagePath) {
  const Json loaded = in_page(R"js(
    const image = new Image();
    await new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = () => reject('the image did not load');
      image.src = '/rails/active_storage/blobs/redirect/signed=1/pic.png';
    });
    return [image.naturalWidth, image.naturalHeight];
  )js");
  // The image decodes with its natural size of 1x1.
  EXPECT_EQ(loaded["value"], Json::array({1, 1})) << loaded.dump();
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().path, "/desktop/client/image");
  // The signed segment "signed=1" goes into the query percent-encoded, its = as %3D, beside the
  // uid abc; the file name pic.png is not passed on.
  EXPECT_EQ(requests.front().query, "uid=abc&signed_id=signed%3D1");
}

TEST_F(CloudSchemeTest, ThePolicyKeepsThePageOffOtherAddresses) {
  // This server allows any origin, so a failed fetch can only come from the page's policy, not
  // from CORS.
  test_support::http::RawLoopbackServer elsewhere([](const test_support::http::RawRequest&) {
    return test_support::http::raw_response(200, {"Access-Control-Allow-Origin: *"}, "{}");
  });
  const Json refused = in_page("await fetch('" + elsewhere.url("/x") + "'); return 'fetched';");
  EXPECT_TRUE(refused.contains("error")) << refused.dump();
  // No request reached the server, so the fetch was stopped before it left the page.
  EXPECT_THAT(elsewhere.requests(), IsEmpty());
}

}  // namespace
}  // namespace e2e
