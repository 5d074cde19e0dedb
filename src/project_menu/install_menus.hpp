#pragma once

// The start-up step that puts the native menus in place.

#include <functional>

#include "framework/app.hpp"
#include "project_menu/menu_bar.hpp"

namespace project_menu {

using BuildMenuBar = std::function<framework::Result<MenuSet>(const framework::App&, MenuVariant)>;

// Builds both bars, makes the launcher bar the application-wide bar, keeps
// both in `Menus` as shared state and listens for menu choices. Runs once,
// on the UI thread, before any window's menu is applied. The first failure
// is returned unchanged and nothing after it happens: a failed editor bar
// leaves the launcher bar as the application bar, with no `Menus` and no
// listener. `build_bar` is build_menu_bar except in tests, which have no
// other way to make a bar fail: building one never reaches the toolkit.
framework::Status install_menus(const framework::App& app, const BuildMenuBar& build_bar = build_menu_bar);

}  // namespace project_menu
