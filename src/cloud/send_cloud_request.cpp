/*
 * Sends one request to the cloud service under the signed-in session. session_copies takes the
 * session slot's lock and refreshes an expired credential while still holding it. It returns
 * either copies of the site address and token, or a bare status to refuse with. send_cloud_request
 * builds the outgoing request from those copies and runs the exchange on the blocking pool, with
 * the lock already released.
 */
#include "cloud/send_cloud_request.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_login.hpp"
#include "cloud/cloud_origin.hpp"
#include "cloud/cloud_run_limits.hpp"
#include "cloud/cloud_runs.hpp"
#include "cloud/session.hpp"
#include "framework/scheme.hpp"

namespace cloud {

namespace {

struct SessionCopies {
  support::url::Url site_url;
  std::string token;
};

// The session steps: the slot's lock, the refresh of an expired credential,
// the copies. Either the copies, or the bare status to answer.
support::tasks::Task<std::expected<SessionCopies, std::uint16_t>> session_copies(const framework::App& app) {
  using Refusal = std::unexpected<std::uint16_t>;
  // A missing slot and an empty one both mean no sign-in has happened, and both answer 401.
  const auto slot = app.state<SessionSlot>();
  if (!slot) co_return Refusal(401);
  auto guard = co_await slot->lock();
  if (!*guard) co_return Refusal(401);
  Session& session = **guard;
  const MonotonicClock& clock = session_clock(app);
  // The lock stays held across the refresh run, so requests arriving meanwhile wait behind it and
  // then use the new token.
  if (clock.now() >= session.expires_at) {
    auto token = co_await request_cloud_authorization(app.runtime(), session.runtime_path, AuthorizationMode::refresh,
                                                      cloud_run_limits(app).refresh, cloud_run_set(app));
    if (!token) {
      // Whatever went wrong stays here: the page sees only that the service
      // is unavailable, and the next request tries again.
      co_return Refusal(503);
    }
    session.token = std::move(*token);
    // The clock is read a second time, so the lifetime counts from the end of the refresh run and
    // not from before it.
    session.expires_at = clock.now() + credential_lifetime;
  }
  if (session.token.empty()) co_return Refusal(401);
  co_return SessionCopies{.site_url = session.site_url, .token = session.token};
}

}  // namespace

support::tasks::Task<framework::SchemeResponse> send_cloud_request(framework::SchemeRequest request, framework::App app,
                                                                   CloudTransport transport) {
  auto copies = co_await session_copies(app);
  if (!copies) co_return framework::status_only(copies.error());

  bool image_request = false;
  // A uri that does not parse is treated as not an image request; the flag decides how
  // screened_answer treats the answer.
  if (const auto requested = support::url::Url::parse(request.uri)) image_request = requested->path() == image_path;
  auto outgoing = outgoing_cloud_request(copies->site_url, copies->token, std::move(request));
  if (!outgoing) co_return framework::status_only(502);

  auto exchange = [transport = std::move(transport), outgoing = std::move(*outgoing), image_request] {
    auto answer = transport->send(outgoing);
    return answer ? screened_answer(image_request, std::move(*answer)) : framework::status_only(502);
  };
  auto answer = co_await app.runtime().run_blocking(std::move(exchange));
  // A failure of the blocking job itself also becomes 502, so the coroutine always yields a
  // response.
  co_return answer ? std::move(*answer) : framework::status_only(502);
}

}  // namespace cloud
