#pragma once

// The command new_project_window: a launcher page (its "New Window" item) or
// a project page asks for a further launcher window, optionally with a
// project action for the new page to perform first. Runs as a task.

#include <optional>
#include <string>

#include "framework/app.hpp"
#include "support/result.hpp"

namespace project_windows {

// Called for launcher pages and project web views ("editor-…", "cloud-…").
// The action must be a project action, else "Unknown project action.". Then
// the errors of open_launcher_window, unchanged.
support::Status new_project_window(const framework::App& app, std::optional<std::string> action);

}  // namespace project_windows
