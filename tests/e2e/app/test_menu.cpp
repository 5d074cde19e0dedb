/*
 * Builds the test menu bar from a list of submenus, prints the id of every menu event as a JSON
 * line, and installs the bar as the application menu before returning it.
 */
#include "test_menu.hpp"

#include "output_lines.hpp"

namespace e2e_app {

namespace menu = framework::menu;

namespace {

// Shorthand for an enabled item that has no check state and no accelerator unless these are given;
// the Item fields go in the order id, text, enabled, checked, accelerator.
menu::Entry item(std::string id, std::string text, std::optional<std::string> accelerator = std::nullopt,
                 bool enabled = true, std::optional<bool> checked = std::nullopt) {
  return {menu::Item{std::move(id), std::move(text), enabled, checked, std::move(accelerator)}};
}

}  // namespace

framework::Result<std::shared_ptr<menu::BarModel>> install_test_menu(const framework::App& app) {
  std::vector<menu::Submenu> menus{
      {"Test",
       {item("e2e-item", "Run Item", "CmdOrCtrl+Shift+E"), item("e2e-alt", "Alt Item", "Alt+G"),
        {menu::Separator{}}, item("e2e-check", "Check Item", std::nullopt, true, false),
        item("e2e-disabled", "Disabled Item", "CmdOrCtrl+D", false), item("e2e-symbol", "Symbol Item", "@C"),
        {menu::Paste{}}},
       true},
      {"Edit_Menu", {{std::vector<menu::Submenu>{{"Nested", {item("e2e-inner", "Inner Item")}, true}}}}, true},
  };
  TRY_ASSIGN(auto bar, app.create_menu_bar("e2e", std::move(menus)));
  app.on_menu_event([](const framework::App&, const std::string& id) { print_json({{"menu", id}}); });
  TRY(app.set_app_menu(bar));
  return bar;
}

}  // namespace e2e_app
