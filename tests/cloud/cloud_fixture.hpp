#pragma once

// An application on the headless platform (test_support::HeadlessShell) with the cloud scheme as the shell
// registers it (its gate, a cloud transport), an empty session slot, a manual
// clock, and two workers, so that a request holding a worker shows at once.
// The stand-in runtime (steered through this test's control folder, which
// VANTO_TEST_RUNTIME_CONTROL names for the test's whole process) answers the
// refresh runs; the stand-in cloud service is the site.
//
// Window "launcher" with child web views cloud-abc (at
// vanto-cloud://localhost/edit/abc), cloud-, editor-1 and launcher-x.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "cloud/monotonic_clock.hpp"
#include "cloud/session.hpp"
#include "cloud_tokens.hpp"
#include "common/cloud_service/cloud_service.hpp"
#include "common/headless_shell/headless_shell.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/temp_dir.hpp"
#include "framework/scheme.hpp"
#include "support/http/client.hpp"

namespace cloud_test {

using test_support::local_runtime::Json;

class ManualClock final : public cloud::MonotonicClock {
 public:
  cloud::Instant now() const override { return cloud::Instant(std::chrono::nanoseconds(reading_.load())); }
  void set(cloud::Instant instant) { reading_.store(instant.time_since_epoch().count()); }
  void advance(std::chrono::nanoseconds by) { reading_.fetch_add(by.count()); }

 private:
  std::atomic<std::int64_t> reading_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
};

class CloudTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the application; `resources` is what App::resource_dir answers.
  void start(support::Result<std::filesystem::path> resources);

  // A session signed in now (the clock's reading + 840 s) with `token`, for
  // the service (or any other site).
  void sign_in(const std::string& token, const std::string& site);
  void sign_in(const std::string& token) { sign_in(token, service_.site_url()); }
  std::optional<cloud::Session> session();

  // The refresh runs' turns, in order (the last repeats).
  void refresh_turns(Json turns) const;
  std::size_t refresh_runs() const;

  std::future<framework::SchemeResponse> request(const framework::Label& webview, framework::SchemeRequest request);
  std::future<framework::SchemeResponse> get(const framework::Label& webview, const std::string& uri);
  // send_cloud_request itself, as a task of the application.
  std::future<framework::SchemeResponse> send(framework::SchemeRequest request);
  static framework::SchemeResponse answer_of(std::future<framework::SchemeResponse>& pending);

  test_support::local_runtime::RuntimeControl control_;
  test_support::cloud_service::CloudService service_;
  test_support::TempDir resources_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  std::shared_ptr<cloud::SessionSlot> slot_ = std::make_shared<cloud::SessionSlot>();
  std::shared_ptr<support::http::Client> transport_;
  test_support::HeadlessShell shell_;
};

}  // namespace cloud_test
