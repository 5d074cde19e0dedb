/*
 * Builds a cloud session from a JSON command and stores it in the application's session slot,
 * expiring one credential lifetime after the session clock's present time.
 */
#include "cloud_session_control.hpp"

#include "cloud/session.hpp"

namespace e2e_app {

framework::Result<support::Json> put_cloud_session(const framework::App& app, const support::Json& session) {
  const auto slot = app.state<cloud::SessionSlot>();
  if (!slot) return support::fail("no cloud session slot");
  // The site is parsed before the lock is taken, so a bad address leaves the slot unchanged.
  TRY_ASSIGN(auto site, support::url::Url::parse(session.at("site").get<std::string>()));
  auto guard = slot->lock_blocking();
  *guard = cloud::Session{.site_url = std::move(site),
                          .runtime_path = session.at("runtime").get<std::string>(),
                          .token = session.at("token").get<std::string>(),
                          .expires_at = cloud::session_clock(app).now() + cloud::credential_lifetime};
  return support::Json(nullptr);
}

}  // namespace e2e_app
