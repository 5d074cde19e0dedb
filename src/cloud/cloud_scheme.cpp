/*
 * Refuses a request that fails the gate with an empty 403 at once. Otherwise it spawns the handler
 * task, which takes the request and responder and its own copies of the app, label and transport.
 */
#include "cloud/cloud_scheme.hpp"

#include <utility>

#include "cloud/cloud_request_gate.hpp"
#include "cloud/cloud_router.hpp"
#include "framework/scheme.hpp"

namespace cloud {

void accept_cloud_request(const CloudTransport& transport, const framework::App& app, const framework::Label& webview,
                          framework::SchemeRequest request, framework::SchemeResponder responder) {
  if (!is_allowed_cloud_request(webview, request)) {
    responder.respond(framework::status_only(403));
    return;
  }
  (void)app.runtime().spawn(handle_cloud_request(std::move(request), app, webview, transport, std::move(responder)));
}

}  // namespace cloud
