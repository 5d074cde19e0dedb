#include "project_menu/menu_events.hpp"

#include <optional>

#include "framework/dialogs/dialogs.hpp"
#include "project_menu/menus.hpp"
#include "project_menu/shortcut_list.hpp"
#include "support/json.hpp"
#include "window_vocabulary/labels.hpp"

namespace project_menu {

namespace {

using framework::App;
using framework::Label;

std::optional<framework::Window> focused_window(const App& app) {
  for (auto& window : app.windows()) {
    if (window.is_focused().value_or(false)) return std::move(window);
  }
  return std::nullopt;
}

}  // namespace

std::string menu_event_script(std::string_view label) {
  return "window.dispatchEvent(new CustomEvent('desktop-menu',{detail:" + support::dump_json(support::Json(label)) +
         "}))";
}

void show_shortcut_list(const App& app) {
  framework::dialogs::MessageDialogOptions box;
  box.title = std::string(shortcut_list_label);
  box.text = shortcut_list_text();
  box.kind = framework::dialogs::MessageKind::info;
  box.buttons = {"OK"};
  // A message box waits for its answer, which the UI thread must never do;
  // how the box is closed does not matter, so nobody waits for it.
  (void)app.runtime().spawn_blocking([app, box = std::move(box)] { (void)app.dialogs().message(box); });
}

void handle_menu_event(const App& app, const std::string& item_id) {
  const auto colon = item_id.find(':');
  if (colon == std::string::npos) return;
  const std::string_view prefix = std::string_view(item_id).substr(0, colon);
  const std::string_view label = std::string_view(item_id).substr(colon + 1);
  if (label == shortcut_list_label) {
    show_shortcut_list(app);
    return;
  }
  const std::string script = menu_event_script(label);

  auto window = focused_window(app);
  if (!window) return;
  auto menus = detail::installed_menus(app);
  const Label target = detail::lock_menu_state(*menus)->menu_source(window->label());

  // A bar left over from the window's previous source must not reach the
  // wrong kind of page.
  if ((prefix == "launcher") != window_vocabulary::is_launcher_label(target)) return;
  auto webview = app.webview(target);
  if (!webview) return;
  (void)webview->eval(script);
}

}  // namespace project_menu
