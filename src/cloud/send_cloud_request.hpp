#pragma once

// One exchange with the cloud service under the signed-in session, for the
// scheme's API and image requests and for the cloud commands.
//
// Under the session slot's lock: no session, 401; an expired session
// (the clock at or past expires_at) is refreshed first, still under the
// lock, through a refresh run of the local runtime on the blocking pool, so
// that requests arriving meanwhile wait for its credential instead of each
// running one. A refresh that answers sets the token (empty: signed out) and
// expires_at from a second reading of the clock plus the credential's
// lifetime; one that fails, however (a run still going at the refresh
// limit of cloud_run_limits included: it is killed then), answers 503 and
// leaves the session as it was, still expired, and the slot free for the
// next request. An empty token answers 401. Site and token are copied and
// the lock released before the exchange, so exchanges run side by side.
//
// The exchange (cloud_exchange.hpp) runs on the blocking pool through the
// given transport; an address it cannot build, a failed send or body, 502.
// Every failure is a bare status; the call itself never fails.

#include <memory>
#include <string_view>

#include "cloud/cloud_get_request.hpp"
#include "cloud/cloud_transport.hpp"
#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

support::tasks::Task<framework::SchemeResponse> send_cloud_request(framework::SchemeRequest request, framework::App app,
                                                                   CloudTransport transport);

}  // namespace cloud
