#pragma once

// Puts a signed-in cloud session into the application's slot, as a sign-in
// would, until the cloud commands that make one exist in the shell:
//   {"cloud_session": {"site": "http://127.0.0.1:<port>", "token": "<64 hex>",
//                      "runtime": "<path>"}}
// The session is fresh for the credential's whole lifetime. Called on the
// control channel's thread, which may wait for the slot.

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

framework::Result<support::Json> put_cloud_session(const framework::App& app, const support::Json& session);

}  // namespace e2e_app
