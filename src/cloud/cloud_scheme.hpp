#pragma once

// The `vanto-cloud` scheme: the one road between a cloud project's editor
// page and the cloud service, and the source of the editor's own files. The
// framework hands every request any web view makes under the scheme to
// accept_cloud_request.
//
// The gate (cloud_request_gate.hpp) answers at once with an empty 403 a
// request that does not pass. One that passes goes to handle_cloud_request
// (cloud_router.hpp) as a task of its own, which is never awaited; the gate
// does no input or output and never blocks.

#include <memory>

#include "cloud/cloud_origin.hpp"  // the scheme's name
#include "cloud/cloud_transport.hpp"
#include "framework/app.hpp"
#include "framework/scheme.hpp"

namespace cloud {

void accept_cloud_request(const CloudTransport& transport, const framework::App& app, const framework::Label& webview,
                          framework::SchemeRequest request, framework::SchemeResponder responder);

}  // namespace cloud
