#pragma once

// What the update commands carry from a check to an install, and what tells
// the project commands that an install is under way.

#include <optional>

#include "framework/app.hpp"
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

// Whether an accepted install is under way: the lock taken, the flag read and
// the lock released at once; a poisoned lock's text. Callers holding the
// session map take this after it.
inline support::Result<bool> update_installing(const framework::App& app) {
  auto shared = app.state<SharedUpdateState>();
  if (!shared) return support::fail("the update state is missing");
  TRY_ASSIGN(auto state, shared->lock());
  return state->installing;
}

}  // namespace shell
