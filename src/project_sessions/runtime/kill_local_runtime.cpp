/*
 * Kills, unpipes and reaps a child in that order, ignoring each step's result.
 */
#include "project_sessions/runtime/kill_local_runtime.hpp"

namespace project_sessions {

void kill_local_runtime(support::process::Child& child) {
  (void)child.kill();
  (void)child.take_stdin();
  (void)child.wait();
}

}  // namespace project_sessions
