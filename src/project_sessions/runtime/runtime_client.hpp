#pragma once

// A client for one command's exchange with its project's runtime (an
// export's download, a duplication). Built for the call and dropped after it,
// with the editor transport's settings (runtime_exchange_settings in
// runtime_connections.hpp).
//
// BLOCKING once used: Client::send runs on the blocking pool.

#include <memory>

#include "support/http/client.hpp"
#include "support/result.hpp"

namespace project_sessions {

support::Result<std::shared_ptr<support::http::Client>> runtime_client();

}  // namespace project_sessions
