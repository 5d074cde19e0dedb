#pragma once

// The cloud runs under way (sign-ins and refreshes), as the program's exit
// sees them. A run is tied to the thread that waits for it, so the program's
// end kills it however it comes (cloud_login.hpp); but what the run started
// (a helper, a browser it opened) would live on in the run's process group.
// The exit ends those groups whole, each run with everything in it, while
// the runs are still under way and so their groups still theirs.
//
// A run that has ended leaves what it started alone: a sign-in's browser
// stays open once the sign-in is done.

#include <memory>

#include "framework/app.hpp"
#include "support/process/child_groups.hpp"

namespace cloud {

// Shared state, registered by start-up.
struct CloudRuns {
  std::shared_ptr<support::process::ChildGroups> groups = std::make_shared<support::process::ChildGroups>();
};

// The groups the application's cloud runs are started with; none without
// the shared state.
std::shared_ptr<support::process::ChildGroups> cloud_run_groups(const framework::App& app);

// At the program's exit: every cloud run under way is killed with its
// process group, and so is every run started from now on, at once. Any
// thread; returns at once.
void end_cloud_runs(const framework::App& app);

}  // namespace cloud
