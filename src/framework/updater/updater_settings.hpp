#pragma once

// The updater's settings, from the build-time configuration's "updater"
// plugin entry:
//
//   "updater": {
//     "endpoints": ["https://example.com/vanto/latest.json"],
//     "pubkey": "<base64 of the minisign public key file>",
//     "requireSignedVersion": true
//   }
//
// Every endpoint must be an https address: plain HTTP would let anyone on
// the way choose what the program is offered. requireSignedVersion may be
// left out and is then true. Other members are ignored.

#include <string>
#include <vector>

#include "framework/updater/minisign.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace framework::updater {

inline constexpr const char* updater_settings_key = "updater";

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // tried in this order
  MinisignPublicKey public_key;
  bool require_signed_version = true;
};

// `plugins` is AppConfig::plugins. The errors name the setting at fault.
support::Result<UpdaterSettings> read_updater_settings(const support::Json& plugins);

// Ok for an absolute https address; `what` names it in the error
// ("The update endpoint").
support::Status check_https_address(const std::string& address, const std::string& what);

}  // namespace framework::updater
