#pragma once

// The relay of one editor request to its project's runtime, a task of its
// own for each request the gate lets through (editor_scheme.hpp):
//   1. the live session of the requesting editor web view is looked up and
//      its runtime's address copied (runtime_address.hpp); none: 503;
//   2. the request goes to that address (relay_exchange.hpp) through the
//      shared editor transport, on the blocking pool, so that a runtime slow
//      to answer, or never answering, holds no worker and no other request;
//      a failed exchange, a body cut short included: 502;
//   3. the runtime's status, its passed headers and its whole body go back;
//      a passed header HTTP cannot carry (a CR, LF or NUL in its value) makes
//      it a bare 502, as every scheme answer is held to (framework/scheme.hpp).
// Every request is answered exactly once; the scheme's own answers are bare
// statuses. Bodies are held whole and moved from the page's request to the
// transport and from the runtime's answer to the responder, never copied.

#include <memory>

#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/http/client.hpp"
#include "support/tasks/task.hpp"

namespace editor_protocol {

support::tasks::Task<void> handle_editor_request(framework::App app, framework::Label requester,
                                                 std::shared_ptr<support::http::Client> transport,
                                                 framework::SchemeRequest request,
                                                 framework::SchemeResponder responder);

}  // namespace editor_protocol
