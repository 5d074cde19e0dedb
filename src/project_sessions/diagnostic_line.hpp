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

#include "support/url/url.hpp"

namespace project_sessions {

inline constexpr const char* diagnostic_line_prefix = "Vanto local diagnostic URL: ";

void write_diagnostic_line(const support::url::Url& address);

}  // namespace project_sessions
