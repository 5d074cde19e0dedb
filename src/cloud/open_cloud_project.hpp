#pragma once

// The command open_cloud_project: a launcher page opens one of the user's
// cloud projects in its own window, as the web view "cloud-<uid>" at
// vanto-cloud://localhost/edit/<uid> over the launcher page, or brings it
// forward where it is open already, in any window. It opens no connection:
// the page it loads talks to the service through the cloud scheme.
//
// In this order, the first failure answering:
//  1. a uid that is not one (is_valid_project_uid): "Choose a cloud project
//     in the launcher.", the text the command table gives a caller that is
//     not a launcher page;
//  then under the LocalSessionMap lock, held to the answer:
//  2. the poisoned lock's text;
//  3. an update installing (read under the UpdateState lock, taken after the
//     map's and released at once): "An update is installing.", also for a
//     project that is open already;
//  4. "cloud-<uid>" open anywhere: its window takes the focus, then the web
//     view (either's failure its text), and the answer is null; nothing else
//     changes, in the caller's window or in that one;
//  5. a project in the caller's window, local (a session under the caller's
//     label) or cloud (a "cloud-…" web view there): "Close the current
//     project first." (another window's projects do not count);
//  6. the web view attached to the caller's window (attach_project_webview,
//     which rolls itself back; its text).
//
// cloud_url_filter keeps such a web view on its own page: a navigation
// passes only to a cloud origin (is_cloud_origin_url) whose path is
// "/edit/<uid>" byte for byte, whatever its query and fragment.
//
// Threads: like open_project, the locked steps run as one job on the
// blocking pool, never on a worker; the window steps wait for the UI thread,
// which takes the map only with lock_serving_ui.

#include <string>

#include "framework/app.hpp"
#include "framework/webview_config.hpp"
#include "project_sessions/open_project.hpp"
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
