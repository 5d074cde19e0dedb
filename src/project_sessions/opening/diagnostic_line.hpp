#pragma once

// The one line the shell writes of its own on standard error, once per
// opened project, so that a developer can reach the project's runtime
// directly:
//
//   Vanto local diagnostic URL: http://127.0.0.1:<port>/
//
// Written in one write(2), so the runtimes' error output, which is copied to
// the same descriptor by other threads, never cuts into it. Without a
// standard error (closed, or failing) the line is dropped.
//
// The write is made by a plain detached thread of its own, which waits for
// as long as standard error takes nothing (a pipe nobody reads, filled by a
// runtime's error output) and which nothing waits for: open_project calls
// this while it holds the session map, and every command, relay and the
// exit wait for that map. The line may so come out after the open has
// answered. Without a thread for it, it is dropped.

#include "support/url/url.hpp"

namespace project_sessions {

inline constexpr const char* diagnostic_line_prefix = "Vanto local diagnostic URL: ";

// Returns at once. Any thread.
void write_diagnostic_line(const support::url::Url& address);

}  // namespace project_sessions
