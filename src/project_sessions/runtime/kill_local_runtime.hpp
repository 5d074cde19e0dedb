#pragma once

// Abandons a runtime: SIGKILL (its result ignored; a runtime already reaped
// is never signalled, see support::process::Child::kill), then its standard
// input closed if still held, then a wait for its end without a time limit,
// which reaps it. For runtimes whose start failed, and for one whose editor
// web view could not be added.
//
// BLOCKING until the process has ended (at once after SIGKILL, short of a
// process stuck in the kernel).

#include "support/process/child.hpp"

namespace project_sessions {

void kill_local_runtime(support::process::Child& child);

}  // namespace project_sessions
