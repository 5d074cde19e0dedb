#pragma once

#include <chrono>
#include <span>

#include "framework/app.hpp"
#include "project_sessions/local_session.hpp"

namespace project_sessions {

inline constexpr std::chrono::seconds stop_wait{5};
inline constexpr std::chrono::milliseconds stop_poll{25};

// Closes the runtime's standard input (a runtime started with --parent-stdin
// ends at its end of stream) and waits up to 5 seconds, asking every 25 ms
// whether it has ended. It never terminates the runtime: one still running
// afterwards is left running, and an error while asking ends the wait.
// BLOCKING.
void stop_local_session(LocalSession& session);

// The same for several sessions at once: every input is closed first, then
// all of them share the one wait of up to 5 seconds, so stopping many
// runtimes that ignore their input takes no longer than stopping one.
// BLOCKING.
void stop_local_sessions(std::span<LocalSession*> sessions);

// For the blocking pool when a window is destroyed: removes the session kept
// under the window's label, if any, releases the lock, cancels the relays
// its editor page has under way, then stops the session and drops it. A
// poisoned lock makes it do nothing. From the removal to the drop it counts
// among the application's DetachedStops, which the exit waits for.
void session_shutdown_blocking(framework::App app, framework::Label window);

}  // namespace project_sessions
