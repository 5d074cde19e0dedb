#pragma once

// What the update commands carry from a check to an install, and what tells
// the project commands that an install is under way.

#include <optional>

#include "framework/updater/updater.hpp"
#include "support/poison_mutex.hpp"

namespace shell {

struct UpdateState {
  // The offer of the last successful check; none at start and after a check
  // that found no newer version.
  std::optional<framework::updater::UpdateOffer> pending_update;
  // From the moment an install is accepted until that install fails.
  bool installing = false;
};

using SharedUpdateState = support::PoisonMutex<UpdateState>;

}  // namespace shell
