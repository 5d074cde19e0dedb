#pragma once

// The command open_cloud_project: a launcher page opens one of the user's
// cloud projects in its own window, as the web view "cloud-<uid>" at
// vanto-cloud://localhost/edit/<uid> over the launcher page
// (attach_project_webview, which rolls itself back), or brings it forward
// where it is open already, in any window: its window and then the web view
// take the focus, and nothing else changes. It opens no connection: the page
// it loads talks to the service through the cloud scheme. Answers null.
//
// Errors: a uid that is not one (is_valid_project_uid:
// choose_in_launcher_text, the text the command table gives a caller that
// is not a launcher page); the map's poisoned lock; an update installing
// (cloud_update_installing_text, also for a project open already); a
// project, local or cloud, in the caller's window (close_current_project_text;
// another window's projects do not count); the focus's or
// attach_project_webview's texts.
//
// cloud_url_filter keeps such a web view on its own page: a navigation
// passes only to a cloud origin (is_cloud_origin_url) whose path is
// "/edit/<uid>" byte for byte, whatever its query and fragment.
//
// Threads: like open_project, the steps under the map's lock (the
// UpdateState lock taken after it and released at once) run as one job on
// the blocking pool, never on a worker; the window steps wait for the UI
// thread, which takes the map only with lock_serving_ui.

#include <string>

#include "framework/app.hpp"
#include "framework/webview_config.hpp"
#include "project_sessions/opening/open_project.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

inline constexpr const char* choose_in_launcher_text = "Choose a cloud project in the launcher.";
inline constexpr const char* cloud_update_installing_text = "An update is installing.";
inline constexpr const char* close_current_project_text = "Close the current project first.";

// The address of uid's editor page, "vanto-cloud://localhost/edit/<uid>".
support::Result<support::url::Url> cloud_editor_address(const std::string& uid);

framework::NavigationFilter cloud_url_filter(std::string held_path);

support::tasks::Task<support::Result<support::Json>> open_cloud_project(
    framework::Webview caller, framework::App app, std::string uid,
    project_sessions::UpdateInstallingQuery update_installing);

}  // namespace cloud
