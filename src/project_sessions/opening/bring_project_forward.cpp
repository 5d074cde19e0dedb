/*
 * Brings an editor that is open already, and its window, to the front through a fixed sequence of
 * window calls, and builds the script that tells that editor which master to select.
 */
#include "project_sessions/opening/bring_project_forward.hpp"

#include "project_menu/window_menu.hpp"
#include "support/json.hpp"

namespace project_sessions {

support::Status bring_project_forward(const framework::App& app, const framework::Label& editor_label,
                                      const std::optional<std::string>& master) {
  const auto editor = app.webview(editor_label);
  if (!editor) return support::fail(editor_unavailable_text);
  TRY_ASSIGN(const framework::Window window, editor->window());
  TRY(window.unminimize());
  TRY(window.set_focus());
  // The launcher page's web view carries its window's label, so looking up that label finds it; a
  // window without one skips the hide.
  if (const auto launcher = app.webview(window.label())) TRY(launcher->hide());
  TRY(editor->show());
  project_menu::set_menu_source(app, window.label(), editor_label);
  TRY(editor->set_focus());
  if (master) TRY(editor->eval(select_master_script(*master)));
  return support::ok();
}

std::string select_master_script(const std::string& master) {
  return "window.dispatchEvent(new CustomEvent('select-project-master',{detail:" +
         support::dump_json(support::Json(master)) + "}))";
}

}  // namespace project_sessions
