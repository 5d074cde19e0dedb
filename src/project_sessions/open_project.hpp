#pragma once

// The command open_project: a launcher page opens a local project in its own
// window. One local runtime is started for it, the editor web view
// "editor-<n>" is added to the window over the launcher page, the window is
// titled after the project, and the session is kept in LocalSessionMap under
// the window's label. A project open already, in any window, is brought
// forward instead.
//
// In this order, the first failure answering:
//  1. (launcher pages only: the command table has refused other callers);
//  2. the request's own checks (resolve_project_request);
//  then under the LocalSessionMap lock, held to the answer:
//  3. the poisoned lock's text;
//  4. a web view "cloud-…" in the caller's window: "Close the cloud project
//     first." (a cloud project in another window does not count);
//  5. an update installing (read under the UpdateState lock, taken after the
//     map's and released at once): "An update is installing. Open the project
//     after restart.";
//  6. the path open in some session (find_open_project, its read errors
//     answering): with any of charset, source, destination given "This
//     project is open. Choose a new destination.", else that project is
//     brought forward (bring_project_forward) and the command ends there;
//  7. a session in the caller's window already: "This window already has a
//     project.";
//  8. launch_local_runtime, its texts unchanged (it cleans up after itself),
//     with the application's LaunchSettings when it holds some (tests do),
//     else the defaults;
//  9. the new family's masters open elsewhere (check_master_conflicts): the
//     runtime is stopped gently (stop_local_session, never killed), its
//     handles released and its workspace deleted; no editor number is used;
// 10. the next editor label (next_editor_label): its number is used up
//     whatever follows;
// 11. open_editor_webview: on failure the runtime is killed
//     (kill_local_runtime), its handles released and its workspace deleted
//     (the launcher page is back already);
// 12. the diagnostic line on standard error (write_diagnostic_line);
// 13. the window's title, project_window_title of the path (a failure is
//     ignored);
// 14. the session inserted under the caller's label.
// Every failure leaves the map as it was.
//
// Threads: open_project BLOCKS, for up to the 45-second announce wait and
// then for the UI thread's window work, all while it holds the map. It runs
// as one job on the blocking pool (open_project_task), never on a worker, so
// that neither the wait nor the other takers of the map, which queue behind
// it, hold workers. Nothing in it suspends; its window steps go through the
// framework's handles, which wait for the UI thread, and the UI thread takes
// the map only with lock_serving_ui, which carries out those steps while it
// waits.

#include <functional>

#include "framework/app.hpp"
#include "project_sessions/open_project_request.hpp"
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
