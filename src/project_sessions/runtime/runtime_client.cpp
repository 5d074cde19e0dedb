#include "project_sessions/runtime/runtime_client.hpp"

namespace project_sessions {

support::Result<std::shared_ptr<support::http::Client>> runtime_client() {
  // One exchange per client: no idle connection is worth keeping.
  return support::http::Client::create({.proxy = support::http::ProxyMode::none,
                                        .total_time_limit = std::nullopt,
                                        .trusted_certificates = std::nullopt,
                                        .max_idle_connections = 1,
                                        .default_accept = false});
}

}  // namespace project_sessions
