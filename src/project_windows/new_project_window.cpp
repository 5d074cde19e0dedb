#include "project_windows/new_project_window.hpp"

#include "project_windows/labels.hpp"
#include "project_windows/launcher_window.hpp"
#include "project_windows/project_actions.hpp"

namespace project_windows {

namespace {

bool may_open_windows(const framework::Label& label) {
  return is_launcher_label(label) || is_editor_label(label) || is_cloud_label(label);
}

}  // namespace

support::Status new_project_window(const framework::Webview& caller, const framework::App& app,
                                   std::optional<std::string> action) {
  if (!may_open_windows(caller.label())) return support::fail("A project window is required.");
  if (action && !is_project_action(*action)) return support::fail("Unknown project action.");
  return open_launcher_window(app, std::move(action), std::nullopt);
}

}  // namespace project_windows
