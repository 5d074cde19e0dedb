#pragma once

// How long a run of the local runtime for the cloud credential may take
// before it is killed and counts as failed.
//
// A sign-in waits for the user, who may be typing a password in a browser
// meanwhile; a refresh holds the session slot, so every cloud request waits
// for it. The application may hold CloudRunLimits as shared state (tests
// hold short ones, to reach a limit without waiting for it); without one
// the defaults below apply.

#include <chrono>

#include "framework/app.hpp"

namespace cloud {

struct CloudRunLimits {
  std::chrono::milliseconds sign_in = std::chrono::minutes(10);
  std::chrono::milliseconds refresh = std::chrono::seconds(60);
};

// The application's limits when it holds some, else the defaults.
CloudRunLimits cloud_run_limits(const framework::App& app);

}  // namespace cloud
