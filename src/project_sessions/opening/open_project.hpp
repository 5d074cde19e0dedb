#pragma once

// The command open_project: a launcher page opens a local project in its own
// window. One local runtime is started for it, the editor web view
// "editor-<n>" is added to the window over the launcher page, the window is
// titled after the project, the diagnostic line is written, and the session
// is kept in LocalSessionMap under the window's label. A project open
// already, in any window, is brought forward instead, unless the request
// makes a new project from it.
//
// Errors, the first that applies: the request's own checks
// (resolve_project_request); the map's poisoned lock; a cloud project in the
// caller's window (close_cloud_project_first_text); an update installing
// (update_installing_text); the project open already while a new one is to
// be made from it (project_open_choose_new_text); a project in the caller's
// window already (window_has_project_text); then the texts of
// launch_local_runtime, check_master_conflicts and open_editor_webview,
// unchanged. A failure leaves the map as it was and no runtime of its own
// behind (one that clashes with an open family is stopped gently, one whose
// web view failed is killed); an editor number once taken stays used.
//
// Threads: open_project BLOCKS, for up to the announce wait (45 seconds
// unless the application holds LaunchSettings) and then for the UI
// thread's window work, all while it holds the map. It runs as one job on
// the blocking pool (open_project_task), never on a worker, so that neither
// the wait nor the other takers of the map, which queue behind it, hold
// workers. Nothing in it suspends; its window steps go through the
// framework's handles, which wait for the UI thread, and the UI thread takes
// the map only with lock_serving_ui, which carries out those steps while it
// waits.

#include <functional>

#include "framework/app.hpp"
#include "project_sessions/opening/open_project_request.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

inline constexpr const char* close_cloud_project_first_text = "Close the cloud project first.";
inline constexpr const char* update_installing_text = "An update is installing. Open the project after restart.";
inline constexpr const char* project_open_choose_new_text = "This project is open. Choose a new destination.";
inline constexpr const char* window_has_project_text = "This window already has a project.";

// Whether an accepted update is installing; the shell's update state answers
// it (or its poisoned lock's text). Asked with the map held, and only then.
using UpdateInstallingQuery = std::function<support::Result<bool>()>;

support::Status open_project(const framework::App& app, const framework::Webview& caller,
                             const OpenProjectRequest& request, const UpdateInstallingQuery& update_installing);

// The dispatcher's task: open_project as one blocking-pool job, awaited;
// null on success, else the error text.
support::tasks::Task<support::Result<support::Json>> open_project_task(framework::Webview caller, framework::App app,
                                                                       OpenProjectRequest request,
                                                                       UpdateInstallingQuery update_installing);

}  // namespace project_sessions
