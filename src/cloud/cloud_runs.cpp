/*
 * Looks up the shared run set; ending runs does nothing when the application holds no such state.
 */
#include "cloud/cloud_runs.hpp"

namespace cloud {

std::shared_ptr<support::process::ChildSet> cloud_run_set(const framework::App& app) {
  const auto runs = app.state<CloudRuns>();
  return runs ? runs->runs : nullptr;
}

void end_cloud_runs(const framework::App& app) {
  if (const auto runs = cloud_run_set(app)) runs->end_all();
}

}  // namespace cloud
