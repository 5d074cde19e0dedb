#include "project_sessions/runtime/runtime_client.hpp"

#include "project_sessions/runtime/runtime_connections.hpp"

namespace project_sessions {

support::Result<std::shared_ptr<support::http::Client>> runtime_client() {
  // One exchange per client: no idle connection is worth keeping.
  return support::http::Client::create(runtime_exchange_settings(1));
}

}  // namespace project_sessions
