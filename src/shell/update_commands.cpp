/*
 * Carries an update from a check to an install through SharedUpdateState. check_updates asks the
 * feed on the blocking pool and stores the offer, or none, as pending_update. install_update first
 * has accept_install confirm, under the session-map lock and then the update lock, that no local
 * session or cloud web view is open, no install runs, and the remembered offer has the asked
 * version; it sets installing. The download runs on the blocking pool: a failure clears installing
 * again, a success requests a restart and leaves it set.
 */
#include "shell/update_commands.hpp"

#include "project_sessions/local_session.hpp"
#include "project_sessions/session_map.hpp"
#include "shell/update_state.hpp"
#include "support/tasks/with_lock.hpp"
#include "window_vocabulary/labels.hpp"

namespace shell {

namespace {

using framework::updater::UpdateOffer;
using support::Json;
using support::Result;
using support::tasks::Task;

// The same refusal serves an open local project and an open cloud one.
constexpr const char* close_project_first = "Close the project to install the update.";

Result<std::shared_ptr<SharedUpdateState>> update_state_of(const framework::App& app) {
  auto state = app.state<SharedUpdateState>();
  if (!state) return support::fail("the update state is missing");
  return state;
}

// A cloud project counts as open while any web view, in any window, has a cloud label.
bool cloud_project_open(const framework::App& app) {
  for (const auto& webview : app.webviews()) {
    if (window_vocabulary::is_cloud_label(webview.label())) return true;
  }
  return false;
}

// Steps run under the map lock and then the update lock, released in the
// opposite order; the accepted offer, with `installing` set, or the refusal.
// An open holds the map for as long as its runtime takes to announce, so the
// map is taken with with_lock: no worker waits for it.
Task<Result<UpdateOffer>> accept_install(framework::App app, std::string version) {
  CO_TRY_ASSIGN(const auto map, project_sessions::session_map(app));
  CO_TRY_ASSIGN(auto shared, update_state_of(app));
  auto accept = [&app, &version, &shared](project_sessions::LocalSessions& sessions) -> Result<UpdateOffer> {
    // Checked first, while only the map is held, keeping the order map lock then update lock.
    if (!sessions.empty()) return support::fail(close_project_first);
    if (cloud_project_open(app)) return support::fail(close_project_first);
    TRY_ASSIGN(auto state, shared->lock());
    if (state->installing) return support::fail("An update is already installing.");
    // Example: a check remembered "2.1" and the page asks for "2.0": refused. Also refused when a
    // later check found nothing and cleared the offer.
    if (!state->pending_update || state->pending_update->version != version) {
      return support::fail("Check for updates again.");
    }
    // Set while the map is still held, so a caller that takes the map and then reads
    // update_installing cannot open a project between the empty-map check and this flag.
    state->installing = true;
    return *state->pending_update;
  };
  co_return co_await support::tasks::with_lock(app.runtime(), *map, std::move(accept));
}

}  // namespace

Task<Result<Json>> check_updates(framework::App app) {
  CO_TRY_ASSIGN(auto updater, framework::updater::prepare_updater(app, update_time_limit));
  auto ask_feed = [updater] { return updater.check(); };
  auto checked = co_await app.runtime().run_blocking(std::move(ask_feed));
  if (!checked) co_return support::fail("Could not check for updates: " + checked.error());
  std::optional<UpdateOffer> offer = std::move(*checked);

  // Built before the offer is moved into the state below: null for no newer version, else
  // [version, notes], notes "" when the feed gave none.
  Json answer = offer ? Json::array({offer->version, offer->notes.value_or("")}) : Json(nullptr);
  CO_TRY_ASSIGN(auto shared, update_state_of(app));
  {
    // The inner scope releases the update lock before co_return. A check replaces the remembered
    // offer even while an install runs; that install already holds its own copy.
    CO_TRY_ASSIGN(auto state, shared->lock());
    state->pending_update = std::move(offer);
  }
  co_return answer;
}

Task<Result<Json>> install_update(framework::App app, std::string version) {
  CO_TRY_ASSIGN(UpdateOffer offer, co_await accept_install(app, std::move(version)));

  // The updater is prepared again inside the blocking job, with the accepted offer's own time
  // limit rather than update_time_limit.
  auto download_and_install = [app, offer]() -> support::Status {
    TRY_ASSIGN(auto updater, framework::updater::prepare_updater(app, offer.time_limit));
    return updater.download_and_install(
        offer, [](std::size_t, std::optional<std::uint64_t>) {}, [] {});
  };
  const support::Status outcome = co_await app.runtime().run_blocking(std::move(download_and_install));
  if (!outcome) {
    // Only a failed install clears the flag, so another install can be accepted; after success it
    // stays set until the restart.
    CO_TRY_ASSIGN(auto shared, update_state_of(app));
    CO_TRY_ASSIGN(auto state, shared->lock());
    state->installing = false;
    co_return support::fail("Could not install the update: " + outcome.error());
  }
  app.request_restart();
  co_return Json(nullptr);
}

}  // namespace shell
