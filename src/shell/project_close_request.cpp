#include "shell/project_close_request.hpp"

#include <optional>
#include <string>

#include "project_sessions/close_project.hpp"
#include "project_sessions/local_session.hpp"
#include "window_vocabulary/labels.hpp"

namespace shell {

namespace {

// Whether the session of the editor's window is known to have lost its
// runtime. Tried, never waited for.
bool runtime_has_ended(const framework::App& app, const framework::Label& window, const framework::Label& editor) {
  auto map = app.state<project_sessions::LocalSessionMap>();
  if (!map) return false;
  auto attempt = map->try_lock();
  if (!attempt || !attempt->has_value()) return false;
  auto& sessions = **attempt;
  auto found = sessions->find(window);
  if (found == sessions->end() || found->second.editor_label != editor) return false;
  auto ended = found->second.child.try_wait();
  return ended && ended->has_value();
}

bool page_can_answer(const framework::App& app, const framework::Webview& project, const framework::Label& window) {
  if (!project.has_loaded_page()) return false;
  // A cloud project's page comes from the cloud scheme, not from a runtime of ours.
  if (!window_vocabulary::is_editor_label(project.label())) return true;
  return !runtime_has_ended(app, window, project.label());
}

}  // namespace

void close_project_of_window(const framework::App& app, const framework::Webview& project) {
  auto window = project.window();
  if (!window) return;
  if (page_can_answer(app, project, window->label())) {
    (void)project.eval(project_close_script);
    return;
  }
  (void)app.runtime().spawn(project_sessions::close_project(
      project, std::move(window), app, std::optional<std::string>(project_sessions::close_window_next)));
}

}  // namespace shell
