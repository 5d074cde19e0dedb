#include "editor_protocol/editor_relay.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "editor_protocol/relay_exchange.hpp"
#include "editor_protocol/runtime_address.hpp"
#include "framework/scheme.hpp"
#include "project_sessions/local_session.hpp"
#include "support/tasks/task.hpp"
#include "support/tasks/with_lock.hpp"

namespace editor_protocol {

namespace {

// One request on its way, as the gate passed it on.
struct Relay {
  framework::Label requester;
  project_sessions::EditorTransport transport;
  framework::SchemeRequest request;
  framework::SchemeResponder responder;
};

// Under the map's lock: the lookup, and the exchange handed to the
// transport. The status to answer when no exchange was started.
std::optional<int> start_under_lock(project_sessions::LocalSessions& sessions, Relay& relay) {
  auto address = live_session_address(sessions, relay.requester);
  if (!address) return 503;
  auto outgoing = relayed_request(*address, std::move(relay.request));
  // Refused as the gate refuses it; relays the gate started never get here.
  if (!outgoing) return 403;
  // An I/O thread answers: the page need not wait for any other thread.
  auto answer = [responder = relay.responder](support::Result<support::http::Response> exchanged) {
    responder.respond(exchanged ? page_answer(std::move(*exchanged)) : framework::status_only(502));
  };
  auto sent = relay.transport->send(std::move(*outgoing), relay.requester, std::move(answer));
  if (!sent) return 502;
  // Held weakly: a runtime that never answers must not keep the transport.
  relay.responder.when_abandoned([transport = std::weak_ptr(relay.transport), exchange = *sent] {
    if (const auto alive = transport.lock()) alive->cancel(exchange);
  });
  return std::nullopt;
}

void answer_unless_started(const Relay& relay, std::optional<int> status) {
  if (status) relay.responder.respond(framework::status_only(*status));
}

// The map was held when the request came: the relay waits for it as a
// suspended task, holding no thread.
support::tasks::Task<void> relay_once_free(framework::App app,
                                           std::shared_ptr<project_sessions::LocalSessionMap> sessions, Relay relay) {
  auto start = [&relay](project_sessions::LocalSessions& map) { return start_under_lock(map, relay); };
  auto started = co_await support::tasks::with_lock(app.runtime(), *sessions, std::move(start));
  // A poisoned map lock counts as no session.
  answer_unless_started(relay, started ? *started : std::optional<int>(503));
}

}  // namespace

void relay_editor_request(const framework::App& app, framework::Label requester,
                          project_sessions::EditorTransport transport, framework::SchemeRequest request,
                          framework::SchemeResponder responder) {
  Relay relay{.requester = std::move(requester),
              .transport = std::move(transport),
              .request = std::move(request),
              .responder = std::move(responder)};
  auto sessions = app.state<project_sessions::LocalSessionMap>();
  if (!sessions) return answer_unless_started(relay, 503);
  std::optional<int> status;
  {
    auto attempt = sessions->try_lock();
    if (!attempt) {
      (void)app.runtime().spawn(relay_once_free(app, std::move(sessions), std::move(relay)));
      return;
    }
    status = *attempt ? start_under_lock(***attempt, relay) : std::optional<int>(503);
  }
  answer_unless_started(relay, status);
}

}  // namespace editor_protocol
