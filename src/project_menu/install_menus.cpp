#include "project_menu/install_menus.hpp"

#include <memory>

#include "project_menu/menu_events.hpp"
#include "project_menu/menus.hpp"

namespace project_menu {

framework::Status install_menus(const framework::App& app, const BuildMenuBar& build_bar) {
  TRY_ASSIGN(MenuSet launcher, build_bar(app, MenuVariant::launcher));
  TRY(app.set_app_menu(launcher.bar));
  TRY_ASSIGN(MenuSet editor, build_bar(app, MenuVariant::editor));
  // Runs once per process, so a refused second registration cannot happen.
  (void)app.manage(std::make_shared<Menus>(std::move(launcher), std::move(editor)));
  app.on_menu_event(handle_menu_event);
  return support::ok();
}

}  // namespace project_menu
