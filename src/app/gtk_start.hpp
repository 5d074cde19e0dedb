#pragma once

// Starting an application on the GTK platform, for a program's main.

#include "framework/builder.hpp"
#include "framework/context.hpp"

namespace app {

// Builds the application on the GTK platform, with its web view data in the
// per-user data folder of its identifier, and runs it on the calling thread
// until it exits. A failure to start (no display, a build error) is a fatal
// outcome: exit code 101 and its text.
framework::RunOutcome run_on_gtk(framework::Builder builder, framework::Context context,
                                 framework::RunEventHandler handler = {});

}  // namespace app
