#include "project_windows/project_webview.hpp"

#include "project_menu/window_menu.hpp"

namespace project_windows {

namespace {

support::Status bring_forward(const framework::Window& window, const framework::Webview& caller,
                              const framework::Webview& project) {
  TRY(caller.hide());
  TRY(window.set_focus());
  return project.set_focus();
}

// Back to the launcher page. Each step is tried whatever the one before did:
// a window left half-way is worse than one where a step quietly failed.
void roll_back(const framework::App& app, const framework::Window& window, const framework::Webview& caller,
               const framework::Webview& project) {
  (void)project.close();
  (void)caller.show();
  project_menu::set_menu_source(app, window.label(), caller.label());
}

}  // namespace

support::Status attach_project_webview(const framework::App& app, const framework::Webview& caller,
                                       framework::WebviewConfig description) {
  TRY_ASSIGN(const framework::Window window, caller.window());
  TRY_ASSIGN(const framework::PhysicalSize size, window.inner_size());
  TRY_ASSIGN(const framework::Webview project, window.add_child(std::move(description), {0, 0}, size));
  project_menu::set_menu_source(app, window.label(), project.label());
  if (auto shown = bring_forward(window, caller, project); !shown) {
    roll_back(app, window, caller, project);
    return shown;
  }
  return support::ok();
}

}  // namespace project_windows
