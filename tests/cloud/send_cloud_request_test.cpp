// send_cloud_request under the session slot on a manual clock: when the
// credential is refreshed, what a failed or empty refresh answers, and that
// a refresh holds the slot while exchanges run side by side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud/bearer_credential.hpp"
#include "cloud/cloud_run_limits.hpp"
#include "cloud_fixture.hpp"
#include "common/headless/page_calls.hpp"
#include "common/process_watch.hpp"

namespace cloud_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

framework::SchemeRequest fonts_request() {
  // Signed in, the service answers this route with 200. That makes it a plain probe of whether the
  // request was sent.
  return test_support::get_request("vanto-cloud://localhost/desktop/client/fonts");
}

void expect_bare(const framework::SchemeResponse& answer, int status) {
  // A bare answer has only a status. It is how the slot answers locally, with nothing from the
  // service.
  EXPECT_EQ(answer.status, status);
  EXPECT_THAT(answer.headers, IsEmpty());
  EXPECT_EQ(answer.body, "");
}

// Which of the tests' credentials the service saw, in order, by name: a
// failure message never shows a credential itself.
std::vector<std::string> bearers(const test_support::cloud_service::CloudService& service) {
  std::vector<std::string> seen;
  for (const auto& request : service.requests()) {
    // Any authorization value other than the two test credentials is listed as "another", so an
    // unexpected credential still shows up in the order.
    for (const auto& value : request.header_values("authorization")) {
      if (value == cloud::bearer_credential(first_token))
        seen.push_back("first");
      else if (value == cloud::bearer_credential(second_token))
        seen.push_back("second");
      else
        seen.push_back("another");
    }
  }
  return seen;
}

class SendCloudRequestTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    // The fixture's start is given the test's resource folder.
    start(resources_.path());
  }

  framework::SchemeResponse fonts() {
    auto pending = send(fonts_request());
    return answer_of(pending);
  }

  // Polls the records until the refresh run has started its turn.
  bool refresh_started(std::size_t count) const {
    // The number of "turn" records keyed "cloud-refresh" is polled every 10 ms. Returning false
    // after 30 seconds lets the caller's ASSERT fail instead of waiting forever.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (control_.records({.event = "turn", .key = "cloud-refresh"}).size() < count) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
};

TEST_F(SendCloudRequestTest, WithoutASessionTheAnswerIs401AndNothingIsSent) {
  // No session means 401 with no request sent and no refresh run.
  expect_bare(fonts(), 401);
  EXPECT_THAT(service_.requests(), IsEmpty());
  EXPECT_EQ(refresh_runs(), 0u);
}

TEST_F(SendCloudRequestTest, AFreshSessionIsNotRefreshedEvenOneNanosecondBeforeItsEnd) {
  sign_in(first_token);
  // One nanosecond short of the lifetime, the session is still fresh and the first credential is
  // sent. The next test shows that reaching the end exactly is what triggers a refresh.
  clock_->advance(cloud::credential_lifetime - std::chrono::nanoseconds(1));
  EXPECT_EQ(fonts().status, 200);
  EXPECT_EQ(refresh_runs(), 0u);
  EXPECT_THAT(bearers(service_), ElementsAre("first"));
}

TEST_F(SendCloudRequestTest, AtExpiresAtTheCredentialIsRefreshedFirstAndTheLaterReadingSetsTheNewEnd) {
  const auto release = resources_.path() / "release-refresh";
  // The refresh prints the second credential but holds until the release file exists, so the clock
  // can be moved while it runs.
  refresh_turns(Json::array({{{"stdout", second_token + "\n"}, {"hold_until", release.string()}}}));
  sign_in(first_token);
  const cloud::Instant signed_in = clock_->now();
  clock_->advance(cloud::credential_lifetime);

  auto pending = send(fonts_request());
  ASSERT_TRUE(refresh_started(1));
  // The clock moves on while the runtime runs: the end counts from after it.
  clock_->advance(std::chrono::seconds(5));
  // Writing the file lets the held refresh finish.
  std::ofstream(release).put('\n');
  EXPECT_EQ(answer_of(pending).status, 200);

  EXPECT_EQ(refresh_runs(), 1u);
  EXPECT_THAT(bearers(service_), ElementsAre("second"));
  const auto now = session();
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->token == second_token) << "the refreshed credential is kept";
  // If the reading is taken after the run, at sign-in time plus the lifetime plus 5 s, then the
  // new end is that reading plus one more lifetime.
  EXPECT_EQ(now->expires_at,
            signed_in + cloud::credential_lifetime + std::chrono::seconds(5) + cloud::credential_lifetime);

  EXPECT_EQ(fonts().status, 200);
  EXPECT_EQ(refresh_runs(), 1u) << "the refreshed session is fresh again";
}

TEST_F(SendCloudRequestTest, ARefreshThatPrintsNothingSignsOutFor840Seconds) {
  // The first refresh prints nothing. The second prints a credential, and it runs only once the
  // signed-out period is over.
  refresh_turns(Json::array({{{"stdout", ""}}, {{"stdout", second_token}}}));
  sign_in(first_token);
  clock_->advance(cloud::credential_lifetime);

  expect_bare(fonts(), 401);
  EXPECT_EQ(refresh_runs(), 1u);
  // For the whole signed-out period, requests answer 401 locally, with no refresh and nothing sent
  // to the service.
  clock_->advance(cloud::credential_lifetime - std::chrono::nanoseconds(1));
  expect_bare(fonts(), 401);
  EXPECT_EQ(refresh_runs(), 1u) << "signed out is not expired";
  EXPECT_THAT(service_.requests(), IsEmpty());

  // At exactly one lifetime after the empty refresh, the next request runs a refresh again, and
  // this time it succeeds.
  clock_->advance(std::chrono::nanoseconds(1));
  EXPECT_EQ(fonts().status, 200);
  EXPECT_EQ(refresh_runs(), 2u);
  EXPECT_THAT(bearers(service_), ElementsAre("second"));
}

TEST_F(SendCloudRequestTest, AFailedRefreshIs503AndTheNextRequestRunsItAgain) {
  // A failure of each kind, then a credential.
  refresh_turns(Json::array({{{"exit_code", 1}, {"stderr", "network down"}},
                             {{"stdout", std::string(65, 'a')}},
                             {{"stdout", second_token}}}));
  // The turns are a non-zero exit and an over-long credential, each answered 503, and then a valid
  // credential. After the failures the old token and its past end are kept, so the next request
  // tries again. That is three runs in all.
  sign_in(first_token);
  clock_->advance(cloud::credential_lifetime);
  const auto before = session();

  expect_bare(fonts(), 503);
  const auto after = session();
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(after->token == first_token) << "the credential stays";
  EXPECT_EQ(after->expires_at, before->expires_at) << "still expired";
  expect_bare(fonts(), 503);
  EXPECT_THAT(service_.requests(), IsEmpty());

  EXPECT_EQ(fonts().status, 200);
  EXPECT_EQ(refresh_runs(), 3u);
}

TEST_F(SendCloudRequestTest, ARefreshThatCannotStartIs503) {
  sign_in(first_token);
  {
    // The guard is scoped so the slot is released before the request needs it. The runtime path
    // then names a file that does not exist, so the refresh cannot start.
    auto guard = slot_->lock_blocking();
    (*guard)->runtime_path = resources_.path() / "no-runtime-here";
  }
  clock_->advance(cloud::credential_lifetime);
  expect_bare(fonts(), 503);
}

TEST_F(SendCloudRequestTest, RequestsDuringAHeldRefreshWaitForItAndRunNoOtherRefresh) {
  const auto release = resources_.path() / "release-refresh";
  refresh_turns(Json::array({{{"stdout", second_token}, {"hold_until", release.string()}}}));
  sign_in(first_token);
  clock_->advance(cloud::credential_lifetime);

  // The first request starts the held refresh. The three sent after it must still be pending after
  // 200 ms, with nothing at the service.
  auto first = send(fonts_request());
  ASSERT_TRUE(refresh_started(1));
  std::vector<std::future<framework::SchemeResponse>> waiting;
  for (int i = 0; i < 3; ++i) waiting.push_back(send(fonts_request()));
  // The three wait behind the refresh; nothing has reached the service.
  EXPECT_EQ(waiting.front().wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_THAT(service_.requests(), IsEmpty());

  // After the release, all four requests answer 200 with the refreshed credential, from a single
  // refresh run.
  std::ofstream(release).put('\n');
  EXPECT_EQ(answer_of(first).status, 200);
  for (auto& pending : waiting) EXPECT_EQ(answer_of(pending).status, 200);
  EXPECT_EQ(refresh_runs(), 1u);
  EXPECT_EQ(bearers(service_), std::vector<std::string>(4, "second"));
}

TEST_F(SendCloudRequestTest, AHungRefreshIs503AtItsLimitAndTheNextRequestTakesTheSlot) {
  // The refresh limit is lowered to 500 ms so that a hold that is never released is ended by the
  // limit.
  ASSERT_TRUE(shell_.app().manage(std::make_shared<cloud::CloudRunLimits>(
      cloud::CloudRunLimits{.sign_in = std::chrono::minutes(10), .refresh = std::chrono::milliseconds(500)})));
  const auto never = resources_.path() / "never";
  refresh_turns(Json::array({{{"hold_until", never.string()}}}));
  sign_in(first_token);
  clock_->advance(cloud::credential_lifetime);

  // The second waits for the slot behind the first's refresh, then runs a
  // refresh of its own, which hangs too.
  auto hung = send(fonts_request());
  auto behind = send(fonts_request());
  const auto first = answer_of(hung);
  const auto second = answer_of(behind);
  const auto hung_runs = control_.records({.event = "turn", .key = "cloud-refresh"});
  // Whatever happened, nothing stays held for the application's end.
  std::ofstream(never).put('\n');
  expect_bare(first, 503);
  expect_bare(second, 503);
  for (const auto& run : hung_runs) {
    // Each hung run's process must be gone once its 503 is answered, so the limit stops the
    // process and not just the wait.
    EXPECT_FALSE(test_support::process_running(run["pid"].get<int>())) << "a hung run is still there";
  }
  EXPECT_EQ(refresh_runs(), 0u) << "a hung run ended by itself";

  // The slot is free again: a sign-in takes it, and its fresh session serves.
  auto signing_in = std::async(std::launch::async, [this] { sign_in(second_token); });
  ASSERT_EQ(signing_in.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the slot is still held";
  EXPECT_EQ(fonts().status, 200);
  EXPECT_THAT(bearers(service_), ElementsAre("second"));
}

TEST_F(SendCloudRequestTest, HeldServiceAnswersDelayNoOtherRequest) {
  // The service holds every answer on this route until release_held(), which keeps three exchanges
  // open at once.
  service_.override_route(
      "/glyphs/slow",
      {.status = 200, .header_lines = {"Content-Type: application/json"}, .body = "{}", .delay = {}, .hold = true});
  sign_in(first_token);
  // More held exchanges than the application has workers: none may hold one.
  std::vector<std::future<framework::SchemeResponse>> slow;
  for (int i = 0; i < 3; ++i) slow.push_back(send(test_support::get_request("vanto-cloud://localhost/glyphs/slow")));
  // All three held requests have reached the service before the fonts requests are sent. The fonts
  // answers therefore show that open exchanges take no worker.
  ASSERT_TRUE(service_.wait_for_held(3));

  for (int i = 0; i < 3; ++i) EXPECT_EQ(fonts().status, 200);
  // The held requests are still pending while the others were answered.
  EXPECT_EQ(slow.front().wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  service_.release_held();
  for (auto& pending : slow) EXPECT_EQ(answer_of(pending).status, 200);
}

}  // namespace
}  // namespace cloud_test
