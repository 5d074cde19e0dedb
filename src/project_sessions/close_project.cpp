/*
 * Carries out close_project. It checks the requested next step, then ends the caller's project: a
 * cloud web view is just closed, while a local editor's session is ended on the blocking pool.
 * After that it either destroys the window or shows the launcher page again, makes it the menu
 * source and tells it which step follows.
 */
#include "project_sessions/close_project.hpp"

#include <utility>

#include "project_menu/window_menu.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "project_windows/product_name.hpp"
#include "window_vocabulary/labels.hpp"
#include "window_vocabulary/project_actions.hpp"

namespace project_sessions {

namespace {

bool accepted_next(const std::optional<std::string>& next) {
  // No next step, the close-window value or a known project action is accepted; anything else is
  // refused before anything closes.
  return !next || *next == close_window_next || window_vocabulary::is_project_action(*next);
}

// The local road's steps under the map lock, in one go on the blocking pool.
// The web view's close is carried out before the stop, so the editor page is
// gone before its runtime is.
support::Status end_local_session(const framework::App& app, const framework::Webview& caller,
                                  const framework::Label& window) {
  TRY_ASSIGN(const auto map, session_map(app));
  TRY_ASSIGN(auto sessions, map->lock());
  // A caller that is not this window's session editor is refused here, before anything is closed.
  TRY(session_for_editor(*sessions, caller, active_editor_view_required_text));
  TRY(caller.close());
  auto ending = sessions->extract(window);
  // Out of the map, so no relay starts for it any more: those under way end now.
  end_editor_relays(app, ending.mapped().editor_label);
  stop_local_session(ending.mapped());
  close_idle_runtime_connections(app);
  return support::ok();
}

support::Status bring_launcher_back(const framework::App& app, const framework::Window& window,
                                    const framework::Webview& launcher, const std::optional<std::string>& next) {
  (void)window.set_title(project_windows::product_name(app));
  TRY(launcher.show());
  // Re-applies the launcher bar at once if this window is focused.
  project_menu::set_menu_source(app, window.label(), launcher.label());
  TRY(launcher.set_focus());
  return launcher.eval(project_closed_script(next));
}

}  // namespace

support::tasks::Task<support::Result<support::Json>> close_project(framework::Webview caller,
                                                                   support::Result<framework::Window> host,
                                                                   framework::App app,
                                                                   std::optional<std::string> next) {
  if (!accepted_next(next)) co_return support::fail(unknown_project_action_text);
  CO_TRY_ASSIGN(const framework::Window window, std::move(host));
  // The launcher web view carries its window's label, so it is looked up by that.
  const auto launcher = app.webview(window.label());
  if (!launcher) co_return support::fail(launcher_unavailable_text);

  if (window_vocabulary::is_cloud_label(caller.label())) {
    CO_TRY(caller.close());
  } else {
    auto end_session = [app, caller, label = window.label()] { return end_local_session(app, caller, label); };
    CO_TRY(co_await app.runtime().run_blocking(std::move(end_session)));
  }

  // An empty next step compares unequal here, so it brings the launcher back.
  if (next == close_window_next) {
    CO_TRY(window.destroy());
  } else {
    CO_TRY(bring_launcher_back(app, window, *launcher, next));
  }
  co_return support::Json(nullptr);
}

std::string project_closed_script(const std::optional<std::string>& next) {
  // With no next step, detail is null; a project action is given as a JSON string.
  const support::Json detail = next ? support::Json(*next) : support::Json(nullptr);
  return "window.dispatchEvent(new CustomEvent('project-closed',{detail:" + support::dump_json(detail) + "}))";
}

}  // namespace project_sessions
