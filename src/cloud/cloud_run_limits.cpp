/*
 * Reads the application's held limits, falling back to the defaults.
 */
#include "cloud/cloud_run_limits.hpp"

namespace cloud {

CloudRunLimits cloud_run_limits(const framework::App& app) {
  if (const auto held = app.state<CloudRunLimits>()) return *held;
  return {};
}

}  // namespace cloud
