/*
 * A test fixture that lays out editor assets in a temporary resource folder. It sets the cloud
 * service to accept one token and to list one project with an image. It then starts the program
 * and drives it with control commands until the cloud editor page has loaded; tests then run
 * scripts in that page through in_page.
 */
#pragma once

// The program with a cloud session at the stand-in cloud service and the
// cloud editor page of project "abc" shown in web view cloud-abc, for the
// tests of the `vanto-cloud` scheme.

#include <filesystem>
#include <fstream>
#include <string>

#include "common/cloud_service/cloud_service.hpp"
#include "e2e_fixture.hpp"
#include "support/text/base64.hpp"

namespace e2e {

// 64 characters; the service accepts exactly this token, and the cloud_session command presents
// it.
inline const std::string cloud_token(64, 'e');
// A 1x1 PNG.
inline constexpr const char* pixel_base64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

class CloudPageTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // Stops if the base set-up failed fatally, without laying out files or starting the program.
    if (HasFatalFailure()) return;
    const auto assets = temp_ / "resources" / "local-runtime/vanto-local/_internal/editor-assets";
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "index.html")
        << R"(<!doctype html><html><head><meta name="desktop-cable-url" content="">)"
        << "<title>Cloud editor</title></head><body><p id=\"word\">Caf\u00e9</p></body></html>";
    service_.accept_token(cloud_token);
    service_.set_projects(support::Json::array({{{"uid", "abc"}, {"name", "Sans"}, {"access", "owner"}}}));
    service_.set_image("image/png", support::text::decode_base64(pixel_base64).value());

    // Points the program's resource folder at the assets laid out above.
    app_environment_ = {"VANTO_E2E_RESOURCE_DIR=" + (temp_ / "resources").string()};
    app_ = start_app();
    ASSERT_TRUE(app_);
    auto session = app_->command(
        {{"cloud_session", {{"site", service_.site_url()}, {"token", cloud_token}, {"runtime", "/nonexistent"}}}});
    ASSERT_TRUE(session) << session.error();
    // The output line count taken before attaching is passed to wait_for_loaded as its starting
    // point.
    const std::size_t from = app_->line_count();
    auto attached = app_->command(
        {{"attach_project",
          {{"caller", "launcher"}, {"label", "cloud-abc"}, {"url", "vanto-cloud://localhost/edit/abc"}}}});
    ASSERT_TRUE(attached) << attached.error();
    ASSERT_TRUE(app_->wait_for_loaded("cloud-abc", from)) << "the cloud editor page did not load";
  }

  support::Json in_page(const std::string& body, std::chrono::milliseconds limit = answer_limit) {
    auto outcome = app_->run_in_page("cloud-abc", body, limit);
    EXPECT_TRUE(outcome) << outcome.error();
    // A failed run records a non-fatal failure and returns null, so the test can go on.
    return outcome ? *outcome : support::Json(nullptr);
  }

  test_support::cloud_service::CloudService service_;
  AppProcess* app_ = nullptr;
};

}  // namespace e2e
