/*
 * Runs the cloud_projects command as one task. It reads the site on the blocking pool, finds the
 * local runtime, signs in and stores a fresh session in the slot, then requests the listing. The
 * session stays whatever the listing's outcome. After a 2xx answer the focus step runs on the UI
 * thread before the body is parsed, so a malformed list still brings the launcher forward.
 */
#include "cloud/cloud_projects.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "cloud/cloud_login.hpp"
#include "cloud/cloud_run_limits.hpp"
#include "cloud/cloud_runs.hpp"
#include "cloud/cloud_site.hpp"
#include "cloud/cloud_transport.hpp"
#include "cloud/monotonic_clock.hpp"
#include "cloud/send_cloud_request.hpp"
#include "cloud/session.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"
#include "support/http/status_text.hpp"
#include "window_vocabulary/labels.hpp"

namespace cloud {

namespace {

bool is_project_webview(const framework::Webview& webview) {
  return window_vocabulary::is_editor_label(webview.label()) || window_vocabulary::is_cloud_label(webview.label());
}

// The launcher comes forward after a listing, unless a project is open
// somewhere: the user is looking at that one. On the UI thread, in one go, so
// that a project opening meanwhile in another window keeps its focus.
void focus_unless_a_project_is_open(const framework::App& app, const framework::Webview& caller) {
  // Any editor or cloud web view in any window counts, not only those in the caller's window.
  if (std::ranges::any_of(app.webviews(), is_project_webview)) return;
  // The window first, then the web view inside it; either failure is ignored, and a caller with no
  // window still takes the web view focus.
  if (auto window = caller.window()) (void)window->set_focus();
  (void)caller.set_focus();
}

support::Result<support::Json> project_list(std::string_view body) {
  TRY_ASSIGN(auto listing, support::parse_json(body));
  // Only an object holding a "projects" array passes; the array's elements are not checked.
  if (!listing.is_object()) return support::fail(invalid_project_list_text);
  const auto projects = listing.find("projects");
  if (projects == listing.end() || !projects->is_array()) return support::fail(invalid_project_list_text);
  return std::move(*projects);
}

}  // namespace

support::tasks::Task<support::Result<support::Json>> cloud_projects(framework::Webview caller, framework::App app) {
  auto read_site = [app] { return read_cloud_site(app); };
  CO_TRY_ASSIGN(auto site_url, co_await app.runtime().run_blocking(std::move(read_site)));
  CO_TRY_ASSIGN(auto runtime_path, project_sessions::local_runtime_path(app));
  CO_TRY_ASSIGN(auto token,
                co_await request_cloud_authorization(app.runtime(), runtime_path, AuthorizationMode::sign_in,
                                                     cloud_run_limits(app).sign_in, cloud_run_set(app)));

  // A missing slot fails after the sign-in, so the new token is dropped and any earlier session
  // stays.
  const auto slot = app.state<SessionSlot>();
  if (!slot) co_return support::fail("the cloud session slot is missing");
  CO_TRY_ASSIGN(const CloudTransport transport, shared_cloud_transport(app));
  // Expiry counts from the session clock once the sign-in has finished, not from when it began.
  Session session{.site_url = std::move(site_url),
                  .runtime_path = std::move(runtime_path),
                  .token = std::move(token),
                  .expires_at = session_clock(app).now() + credential_lifetime};
  {
    // The guard lives only in this block, so the lock is released before the network request
    // below.
    auto guard = co_await slot->lock();
    *guard = std::move(session);
  }

  const auto answer = co_await send_cloud_request(cloud_get_request(projects_path), app, transport);
  if (answer.status < 200 || answer.status > 299) {
    co_return support::fail("Could not load cloud projects (" + support::http::status_with_reason(answer.status) +
                            "). Try again.");
  }
  auto focus = [app, caller] { focus_unless_a_project_is_open(app, caller); };
  (void)co_await app.runtime().run_on_ui(std::move(focus));
  co_return project_list(answer.body);
}

}  // namespace cloud
