#include "cloud/cloud_runs.hpp"

namespace cloud {

std::shared_ptr<support::process::ChildGroups> cloud_run_groups(const framework::App& app) {
  const auto runs = app.state<CloudRuns>();
  return runs ? runs->groups : nullptr;
}

void end_cloud_runs(const framework::App& app) {
  if (const auto groups = cloud_run_groups(app)) groups->end_all();
}

}  // namespace cloud
