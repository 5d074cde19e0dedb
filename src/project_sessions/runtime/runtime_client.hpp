#pragma once

// A client for one command's exchange with its project's runtime (an
// export's download, a duplication). Built for the call and dropped after it,
// with the editor transport's settings: the system proxy is never used (the
// runtime listens on loopback), redirects come back as answers, and there is
// no time limit, as the runtime takes as long as its work takes. It adds no
// Accept header of its own.
//
// BLOCKING once used: Client::send runs on the blocking pool.

#include <memory>

#include "support/http/client.hpp"
#include "support/result.hpp"

namespace project_sessions {

support::Result<std::shared_ptr<support::http::Client>> runtime_client();

}  // namespace project_sessions
