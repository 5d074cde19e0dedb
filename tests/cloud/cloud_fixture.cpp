/*
 * Runs the cloud scheme inside a headless application for tests. SetUp points the runtime's
 * control variable at this test's folder and lets the service accept both test tokens. start then
 * builds the application with a cloud transport, the shared session slot, the manual clock, and a
 * scheme handler that hands each request to accept_cloud_request. sign_in and session read and
 * write, under its lock, the same slot the application manages, and send runs send_cloud_request
 * as an application task whose result comes back through a promise. request, get and send need
 * start to have run first, and TearDown releases held service answers before the application's
 * end.
 */
#include "cloud_fixture.hpp"

#include <utility>

#include "cloud/cloud_scheme.hpp"
#include "cloud/cloud_transport.hpp"
#include "cloud/send_cloud_request.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/local_runtime/runtime_folders.hpp"

namespace cloud_test {

namespace {

// The promise is shared with the caller's future, so it lives until the task sets it, even after
// send has returned.
support::tasks::Task<void> send_and_tell(framework::SchemeRequest request, framework::App app,
                                         std::shared_ptr<support::http::Client> transport,
                                         std::shared_ptr<std::promise<framework::SchemeResponse>> told) {
  told->set_value(co_await cloud::send_cloud_request(std::move(request), std::move(app), std::move(transport)));
}

}  // namespace

void CloudTest::SetUp() {
  // The shell's environment gets the same variable, so runtime runs the application starts read
  // this test's control folder.
  const auto [name, folder] = control_.environment();
  shell_.environment().set(name, folder);
  service_.accept_token(first_token);
  service_.accept_token(second_token);
}

void CloudTest::start(support::Result<std::filesystem::path> resources) {
  auto transport = cloud::build_cloud_transport();
  // A transport that cannot be built stops start before any application exists, and transport_
  // stays empty.
  ASSERT_TRUE(transport) << transport.error();
  transport_ = *transport;

  framework::Builder builder;
  builder.runtime_options({.workers = 2});
  builder.resource_dir_for_tests(std::move(resources));
  ASSERT_TRUE(builder.manage(slot_));
  // Managed under the MonotonicClock type, so the application's clock lookups find the manual
  // clock the tests set and advance.
  ASSERT_TRUE(builder.manage<cloud::MonotonicClock>(clock_));
  // The handler captures the transport pointer by value, so every scheme request uses the
  // transport built above.
  builder.register_scheme(
      cloud::scheme, [transport = transport_](const framework::App& app, const framework::Label& webview,
                                              framework::SchemeRequest request, framework::SchemeResponder responder) {
        cloud::accept_cloud_request(transport, app, webview, std::move(request), std::move(responder));
      });
  ASSERT_TRUE(shell_.start(std::move(builder), test_support::minimal_context({"launcher"})));

  // All four children open at the same edit address under window launcher; the first one that
  // cannot be added stops start.
  for (const char* label : {"cloud-abc", "cloud-", "editor-1", "launcher-x"}) {
    auto added = shell_.add_child("launcher", label, "vanto-cloud://localhost/edit/abc");
    ASSERT_TRUE(added) << added.error();
  }
}

void CloudTest::TearDown() {
  // Held answers would keep blocking-pool threads, which the end waits for.
  service_.release_held();
  (void)shell_.harness().finish();
}

// Writes the session straight into the slot, replacing any earlier one, with no runtime run; the
// expiry counts from the manual clock's present reading.
void CloudTest::sign_in(const std::string& token, const std::string& site) {
  auto site_url = support::url::Url::parse(site);
  ASSERT_TRUE(site_url) << site_url.error();
  auto guard = slot_->lock_blocking();
  *guard = cloud::Session{.site_url = *site_url,
                          .runtime_path = test_support::local_runtime::stand_in_program(),
                          .token = token,
                          .expires_at = clock_->now() + cloud::credential_lifetime};
}

// A copy taken under the slot's lock; empty while nobody is signed in.
std::optional<cloud::Session> CloudTest::session() {
  auto guard = slot_->lock_blocking();
  return *guard;
}

void CloudTest::refresh_turns(Json turns) const { control_.behave("cloud-refresh", {{"turns", std::move(turns)}}); }

// Counts exit records, so a refresh run that has not yet ended is not counted.
std::size_t CloudTest::refresh_runs() const {
  return control_.records({.event = "exit", .key = "cloud-refresh"}).size();
}

std::future<framework::SchemeResponse> CloudTest::request(const framework::Label& webview,
                                                          framework::SchemeRequest request) {
  return shell_.request(webview, cloud::scheme, std::move(request));
}

std::future<framework::SchemeResponse> CloudTest::get(const framework::Label& webview, const std::string& uri) {
  return shell_.get(webview, cloud::scheme, uri);
}

// Skips the scheme handler and calls send_cloud_request directly, as a task on the application's
// runtime. The spawned task's handle is dropped, so the future is the only way to its result.
std::future<framework::SchemeResponse> CloudTest::send(framework::SchemeRequest request) {
  auto told = std::make_shared<std::promise<framework::SchemeResponse>>();
  auto answer = told->get_future();
  (void)shell_.app().runtime().spawn(send_and_tell(std::move(request), shell_.app(), transport_, told));
  return answer;
}

framework::SchemeResponse CloudTest::answer_of(std::future<framework::SchemeResponse>& pending) {
  return test_support::HeadlessShell::answer_of(pending);
}

}  // namespace cloud_test
