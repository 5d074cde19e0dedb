#include "editor_protocol/editor_relay.hpp"

#include <optional>
#include <utility>

#include "editor_protocol/bare_status.hpp"
#include "editor_protocol/relay_exchange.hpp"
#include "editor_protocol/runtime_address.hpp"

namespace editor_protocol {

support::tasks::Task<void> handle_editor_request(framework::App app, framework::Label requester,
                                                 std::shared_ptr<support::http::Client> transport,
                                                 framework::SchemeRequest request,
                                                 framework::SchemeResponder responder) {
  // A poisoned map lock counts as no session.
  auto address = co_await live_runtime_address(app, requester);
  if (!address || !*address) {
    responder.respond(bare_status(503));
    co_return;
  }
  auto outgoing = relayed_request(**address, std::move(request));
  if (!outgoing) {
    // Refused as the gate refuses it; relays the gate started never get here.
    responder.respond(bare_status(403));
    co_return;
  }

  // The answer goes out from the blocking thread that received it: the page
  // need not wait for a worker to take the task up again. Named before the
  // co_await: GCC 12 mishandles a capturing closure built inside the awaited
  // expression.
  auto exchange = [transport = std::move(transport), outgoing = std::move(*outgoing), responder] {
    auto answer = transport->send(outgoing);
    responder.respond(answer ? page_answer(std::move(*answer)) : bare_status(502));
  };
  // A failure of the job itself leaves the responder unanswered, which
  // answers 500 once its last copy has gone.
  (void)co_await app.runtime().run_blocking(std::move(exchange));
}

}  // namespace editor_protocol
