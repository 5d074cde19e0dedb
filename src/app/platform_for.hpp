#pragma once

// The GTK platform as the shell's start-up makes it, shared by
// vanto_local_desktop and the e2e test program so both start the same way.

#include <memory>

#include "framework/context.hpp"
#include "framework/platform.hpp"

namespace app {

// The GTK platform with web view data in the per-user data folder of the
// context's identifier (WebKit's own folders when there is none) and the
// context's window icon. Fails when GTK cannot start, e.g. without a display.
framework::Result<std::unique_ptr<framework::Platform>> gtk_platform_for(const framework::Context& context);

}  // namespace app
