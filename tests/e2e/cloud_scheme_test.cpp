// A cloud web view's page and requests under the `vanto-cloud` scheme, on
// the GTK platform: the editor page from the runtime's editor files with its
// cable address and policy, and its API and image requests at the stand-in
// cloud service with the credential.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cloud/bearer_credential.hpp"
#include "common/cloud_service/cloud_service.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "e2e_fixture.hpp"
#include "support/text/base64.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string token(64, 'e');
// A 1x1 PNG.
constexpr const char* pixel_base64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

class CloudSchemeTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    const auto assets = temp_ / "resources" / "local-runtime/vanto-local/_internal/editor-assets";
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "index.html")
        << R"(<!doctype html><html><head><meta name="desktop-cable-url" content="">)"
        << "<title>Cloud editor</title></head><body><p>cloud</p></body></html>";
    service_.accept_token(token);
    service_.set_projects(Json::array({{{"uid", "abc"}, {"name", "Sans"}, {"access", "owner"}}}));
    service_.set_image("image/png", support::text::decode_base64(pixel_base64).value());

    app_environment_ = {"VANTO_E2E_RESOURCE_DIR=" + (temp_ / "resources").string()};
    app_ = start_app();
    ASSERT_TRUE(app_);
    auto session = app_->command(
        {{"cloud_session", {{"site", service_.site_url()}, {"token", token}, {"runtime", "/nonexistent"}}}});
    ASSERT_TRUE(session) << session.error();
    const std::size_t from = app_->line_count();
    auto attached = app_->command({{"attach_project",
                                    {{"caller", "launcher"},
                                     {"label", "cloud-abc"},
                                     {"url", "vanto-cloud://localhost/edit/abc"}}}});
    ASSERT_TRUE(attached) << attached.error();
    ASSERT_TRUE(app_->wait_for_loaded("cloud-abc", from)) << "the cloud editor page did not load";
  }

  Json in_page(const std::string& body) {
    auto outcome = app_->run_in_page("cloud-abc", body);
    EXPECT_TRUE(outcome) << outcome.error();
    return outcome ? *outcome : Json(nullptr);
  }

  test_support::cloud_service::CloudService service_;
  AppProcess* app_ = nullptr;
};

TEST_F(CloudSchemeTest, TheEditorPageCarriesTheCableAddressAndItsFetchesReachTheService) {
  const Json page = in_page(R"js(
    return { title: document.title, url: location.href,
             cable: document.querySelector('meta[name="desktop-cable-url"]').content };
  )js");
  EXPECT_EQ(page["value"]["title"], "Cloud editor");
  EXPECT_EQ(page["value"]["cable"], "ws://127.0.0.1:" + std::to_string(service_.port()) + "/cable");

  const Json fetched = in_page(R"js(
    const answer = await fetch('/desktop/client/fonts', { headers: { 'accept': 'text/html', 'x-window-id': 'w1' } });
    return { status: answer.status, type: answer.headers.get('content-type'), body: await answer.json() };
  )js");
  EXPECT_EQ(fetched["value"]["status"], 200) << fetched.dump();
  EXPECT_EQ(fetched["value"]["type"], "application/json");
  EXPECT_EQ(fetched["value"]["body"]["projects"][0]["uid"], "abc");
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().path, "/desktop/client/fonts");
  EXPECT_TRUE(requests.front().header_values("authorization") ==
              std::vector<std::string>{cloud::bearer_credential(token)})
      << "the credential did not arrive as sent";
  EXPECT_THAT(requests.front().header_values("accept"), ElementsAre("application/json"));
  EXPECT_THAT(requests.front().header_values("x-window-id"), ElementsAre("w1"));
  EXPECT_THAT(requests.front().header_values("origin"), IsEmpty());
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
  EXPECT_EQ(loaded["value"], Json::array({1, 1})) << loaded.dump();
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().path, "/desktop/client/image");
  EXPECT_EQ(requests.front().query, "uid=abc&signed_id=signed%3D1");
}

TEST_F(CloudSchemeTest, ThePolicyKeepsThePageOffOtherAddresses) {
  test_support::http::RawLoopbackServer elsewhere([](const test_support::http::RawRequest&) {
    return test_support::http::raw_response(200, {"Access-Control-Allow-Origin: *"}, "{}");
  });
  const Json refused = in_page("await fetch('" + elsewhere.url("/x") + "'); return 'fetched';");
  EXPECT_TRUE(refused.contains("error")) << refused.dump();
  EXPECT_THAT(elsewhere.requests(), IsEmpty());
}

}  // namespace
}  // namespace e2e
