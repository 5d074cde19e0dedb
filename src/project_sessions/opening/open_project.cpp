/*
 * Carries out open_project: once the request is resolved, the session map stays locked until the
 * answer, so the checks, the start and the insertion all see one unchanged map. start_session
 * launches the runtime, checks its masters against the sessions held and adds the editor, and it
 * returns a session only when all of these succeed. open_project then writes the diagnostic line,
 * titles the window and stores the session. open_project_task runs the whole of it as one
 * blocking-pool job.
 */
#include "project_sessions/opening/open_project.hpp"

#include <algorithm>
#include <utility>

#include "project_sessions/family/master_conflicts.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/new_project/project_destination.hpp"
#include "project_sessions/opening/bring_project_forward.hpp"
#include "project_sessions/opening/diagnostic_line.hpp"
#include "project_sessions/opening/open_project_match.hpp"
#include "project_sessions/runtime/kill_local_runtime.hpp"
#include "project_sessions/runtime/launch_local_runtime.hpp"
#include "project_sessions/session_map.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "project_windows/editor_webview.hpp"
#include "project_windows/label_counters.hpp"
#include "project_windows/project_window_title.hpp"
#include "window_vocabulary/labels.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;

// Searches every web view of the caller's own window, its launcher page included, for a cloud
// label; a window that cannot be reached answers the window layer's text.
support::Status refuse_cloud_window(const framework::Webview& caller) {
  TRY_ASSIGN(const framework::Window window, caller.window());
  const auto webviews = window.webviews();
  const bool shows_cloud = std::ranges::any_of(
      webviews, [](const framework::Webview& webview) { return window_vocabulary::is_cloud_label(webview.label()); });
  if (shows_cloud) return support::fail(close_cloud_project_first_text);
  return support::ok();
}

// The program holds no LaunchSettings and launches with the defaults; a test
// may hold some, to see or shorten the announce wait.
LaunchSettings launch_settings(const framework::App& app) {
  if (const auto held = app.state<LaunchSettings>()) return *held;
  return {};
}

// Starts the runtime and puts its editor into the caller's window; the
// session that results, not yet in the map.
support::Result<LocalSession> start_session(const framework::App& app, const framework::Webview& caller,
                                            const fs::path& project, const OpenProjectRequest& request,
                                            const LocalSessions& sessions) {
  TRY_ASSIGN(LaunchedRuntime launched, launch_local_runtime(app, project, request.charset, request.source,
                                                            request.destination, launch_settings(app)));
  // The session to be, made before it has an editor label because the
  // gentle stop works on sessions. Dropped on any failure below: the
  // runtime's handles close, then its workspace folder goes.
  LocalSession session(std::move(launched.child), framework::Label(), project, std::move(launched.address),
                       std::move(launched.workspace));
  // This check comes after the launch because it reads the new runtime's workspace. On a clash the
  // gentle stop runs first, and dropping the session then removes the workspace.
  if (auto free = check_master_conflicts(session.workspace.path(), sessions); !free) {
    stop_local_session(session);
    return support::fail(std::move(free).error());
  }
  // The label is taken only once the masters are free, so a clash spends no editor number; a
  // number taken here stays spent even if the web view fails.
  session.editor_label = project_windows::next_editor_label();
  if (auto opened = project_windows::open_editor_webview(app, caller, session.editor_label); !opened) {
    kill_local_runtime(session.child);
    return support::fail(std::move(opened).error());
  }
  return session;
}

}  // namespace

support::Status open_project(const framework::App& app, const framework::Webview& caller,
                             const OpenProjectRequest& request, const UpdateInstallingQuery& update_installing) {
  TRY_ASSIGN(const fs::path project, resolve_project_request(request));

  TRY_ASSIGN(const auto map, session_map(app));
  // The lock is held until return, so no other open can claim the same project or window between
  // these checks and the emplace below.
  TRY_ASSIGN(auto sessions, map->lock());
  TRY(refuse_cloud_window(caller));
  TRY_ASSIGN(const bool installing, update_installing());
  if (installing) return support::fail(update_installing_text);

  TRY_ASSIGN(const auto open, find_open_project(*sessions, project));
  if (open) {
    // The path is in use, so a request that makes a new project is refused; any other request
    // brings the existing editor forward, in whichever window holds it, and adds no session.
    if (request.makes_new_project()) return support::fail(project_open_choose_new_text);
    return bring_project_forward(app, open->editor_label, open->master);
  }
  if (sessions->contains(caller.label())) return support::fail(window_has_project_text);

  TRY_ASSIGN(LocalSession session, start_session(app, caller, project, request, *sessions));
  write_diagnostic_line(session.address);
  // A window that cannot be reached, or a title that cannot be set, still lets the open succeed,
  // since the runtime and editor are already in place.
  if (auto window = caller.window()) (void)window->set_title(project_windows::project_window_title(app, project));
  // It is inserted last, so every failure above leaves the map untouched, and the contains check
  // above keeps the key free.
  sessions->emplace(caller.label(), std::move(session));
  return support::ok();
}

support::tasks::Task<support::Result<support::Json>> open_project_task(framework::Webview caller, framework::App app,
                                                                       OpenProjectRequest request,
                                                                       UpdateInstallingQuery update_installing) {
  auto open = [app, caller = std::move(caller), request = std::move(request),
               update_installing = std::move(update_installing)] {
    return open_project(app, caller, request, update_installing);
  };
  // An error from open_project, or from a job that did not complete, becomes the task's error;
  // success answers JSON null.
  CO_TRY(co_await app.runtime().run_blocking(std::move(open)));
  co_return support::Json(nullptr);
}

}  // namespace project_sessions
