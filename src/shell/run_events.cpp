#include "shell/run_events.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "cloud/cloud_runs.hpp"
#include "framework/ui_lock.hpp"
#include "project_menu/project_menu.hpp"
#include "project_sessions/detached_stops.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "project_windows/product_name.hpp"
#include "window_vocabulary/labels.hpp"

namespace shell {

namespace {

bool is_project_webview(const std::string& label) {
  return window_vocabulary::is_editor_label(label) || window_vocabulary::is_cloud_label(label);
}

// Takes every session out of the map and stops them together, with the lock
// held throughout: the exit waits up to 5 seconds in all, however many
// runtimes ignore their closed input. The editor transport ends first, so
// every relay under way is answered 502 at once. A poisoned lock stops no
// session. Then it waits for the stops of destroyed windows' sessions that
// are still under way, since the process ends as soon as the run is over.
void stop_every_session(const framework::App& app) {
  auto map = app.state<project_sessions::LocalSessionMap>();
  if (!map) {
    project_sessions::end_editor_transport(app);
    return;
  }
  auto sessions = framework::lock_serving_ui(app, *map);
  project_sessions::end_editor_transport(app);
  if (sessions) {
    project_sessions::LocalSessions ending;
    ending.swap(**sessions);
    std::vector<project_sessions::LocalSession*> stopping;
    for (auto& [window, session] : ending) stopping.push_back(&session);
    project_sessions::stop_local_sessions(stopping);
  }
  project_sessions::wait_for_detached_stops(app);
}

// The first project web view in the window's list, whose order is not defined.
std::optional<framework::Webview> project_webview_of(const framework::App& app, const framework::Label& window_label) {
  auto window = app.window(window_label);
  if (!window) return std::nullopt;
  for (auto& webview : window->webviews()) {
    if (is_project_webview(webview.label())) return webview;
  }
  return std::nullopt;
}

}  // namespace

std::string launcher_title(const std::optional<std::string>& product_name) {
  using project_windows::default_product_name;
  std::string name = product_name.value_or(default_product_name);
  return name == "vanto" ? std::string(default_product_name) : name;
}

support::Status prepare_launcher(const framework::App& app) {
  TRY(project_menu::install_menus(app));
  const std::string title = launcher_title(app.config().product_name);
  auto launcher = app.window("launcher");
  if (!launcher) return support::fail("Missing launcher window");
  TRY_ASSIGN(auto config_dir, app.config_dir());
  std::error_code error;
  const auto state_file = config_dir / ".window-state.json";
  if (!std::filesystem::is_regular_file(state_file, error)) TRY(launcher->maximize());
  TRY(launcher->set_title(title));
  return support::ok();
}

void handle_run_event(const framework::App& app, framework::RunEvent& event) {
  using Kind = framework::RunEvent::Kind;
  using WindowKind = framework::WindowEventKind;
  if (event.kind() == Kind::exit) {
    // At once, before the sessions' stop, which may take seconds.
    cloud::end_cloud_runs(app);
    stop_every_session(app);
    return;
  }
  if (event.kind() != Kind::window_event) return;
  const auto& label = event.label();
  switch (event.window_kind()) {
    case WindowKind::close_requested:
      if (auto project = project_webview_of(app, label)) {
        event.prevent_close();
        close_project_of_window(app, *project);
      }
      break;
    case WindowKind::destroyed:
      project_menu::forget_window_menu(app, label);
      (void)app.runtime().spawn_blocking([app, label] { project_sessions::session_shutdown_blocking(app, label); });
      break;
    case WindowKind::focused:
      if (event.gained_focus()) project_menu::apply_window_menu(app, label);
      break;
    case WindowKind::other:
      break;
  }
}

}  // namespace shell
