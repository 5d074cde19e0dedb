#pragma once

// The signed-in cloud session: one per process, in the session slot, an
// asynchronous mutex the application holds as shared state from start-up,
// empty until the first sign-in and never emptied again.
//
// A request to the cloud service takes the slot (send_cloud_request.hpp); a
// credential refresh keeps it across the runtime's run (killed once the
// refresh limit of cloud_run_limits.hpp has passed), so requests meanwhile
// wait for the refreshed credential instead of running a refresh of their
// own. Its waiters are suspended tasks, never blocked workers.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "cloud/monotonic_clock.hpp"
#include "support/tasks/async_mutex.hpp"
#include "support/url/url.hpp"

namespace cloud {

// How long a credential is used before it is refreshed, counted from the
// sign-in or the last refresh that answered.
inline constexpr std::chrono::seconds credential_lifetime{840};

struct Session {
  support::url::Url site_url;
  // Run again, in refresh mode, for every refresh.
  std::filesystem::path runtime_path;
  // 64 hexadecimal characters in the runtime's own case; empty after a
  // refresh that answered nothing (signed out until the next refresh).
  std::string token;
  Instant expires_at;
};

using SessionSlot = support::tasks::AsyncMutex<std::optional<Session>>;

}  // namespace cloud
