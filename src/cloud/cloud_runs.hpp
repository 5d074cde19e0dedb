#pragma once

// The cloud runs under way (sign-ins and refreshes), as the program's exit
// sees them. A run is tied to the thread that waits for it, so the program's
// end kills it however it comes (cloud_login.hpp). The orderly exit ends
// every run at once instead, so that each waiting thread gets its answer and
// ends while the program winds down, and a run started after that goes as
// soon as it has started.
//
// The exit ends the run itself, never its process group: what the run
// started lives on, as the children of any killed program do. A sign-in
// that opened a browser where none was running leaves that browser, which
// is the user's from then on, open with every window in it.

#include <memory>

#include "framework/app.hpp"
#include "support/process/child_set.hpp"

namespace cloud {

// Shared state, registered by start-up.
struct CloudRuns {
  std::shared_ptr<support::process::ChildSet> runs = std::make_shared<support::process::ChildSet>();
};

// The set the application's cloud runs are started in; none without the
// shared state.
std::shared_ptr<support::process::ChildSet> cloud_run_set(const framework::App& app);

// At the program's exit: every cloud run under way is killed, and so is
// every run started from now on, at once; each run alone. Any thread;
// returns at once.
void end_cloud_runs(const framework::App& app);

}  // namespace cloud
