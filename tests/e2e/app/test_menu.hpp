#pragma once

// The test menu bar (--menu), the application's bar, so every window shows it:
//   Test: "Run Item" (e2e-item, CmdOrCtrl+Shift+E), "Alt Item" (e2e-alt, Alt+G),
//         separator, "Check Item" (e2e-check, unchecked), "Disabled Item"
//         (e2e-disabled, disabled, CmdOrCtrl+D), "Symbol Item" (e2e-symbol, "@C":
//         not a key binding), Paste
//   Edit_Menu: "Nested" submenu with "Inner Item" (e2e-inner)
// Each choice is printed: {"menu": <item id>}.

#include <memory>

#include "framework/app.hpp"

namespace e2e_app {

framework::Result<std::shared_ptr<framework::menu::BarModel>> install_test_menu(const framework::App& app);

}  // namespace e2e_app
