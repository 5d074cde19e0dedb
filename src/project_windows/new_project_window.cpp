/*
 * Validates an optional project action, then opens a further launcher window with it and no
 * project.
 */
#include "project_windows/new_project_window.hpp"

#include "project_windows/launcher_window.hpp"
#include "window_vocabulary/project_actions.hpp"

namespace project_windows {

support::Status new_project_window(const framework::App& app, std::optional<std::string> action) {
  // A missing action is allowed. Only a present, unknown one fails.
  if (action && !window_vocabulary::is_project_action(*action)) return support::fail("Unknown project action.");
  return open_launcher_window(app, std::move(action), std::nullopt);
}

}  // namespace project_windows
