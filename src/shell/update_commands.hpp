#pragma once

// The two update commands of the launcher page, called for launcher pages only.

#include <chrono>
#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace shell {

inline constexpr std::chrono::seconds update_time_limit{30};

// Asks the feed for a newer version and remembers the offer: null when none,
// else [version, notes].
support::tasks::Task<support::Result<support::Json>> check_updates(framework::App app);

// Installs the remembered offer of that exact version, then asks for a
// restart. Refused while a project is open or another install runs.
support::tasks::Task<support::Result<support::Json>> install_update(framework::App app, std::string version);

}  // namespace shell
