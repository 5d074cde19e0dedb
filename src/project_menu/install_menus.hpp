#pragma once

// The start-up step that puts the native menus in place.

#include "framework/app.hpp"

namespace project_menu {

// Builds both bars, makes the launcher bar the application-wide bar, keeps
// both in `Menus` as shared state and listens for menu choices. Runs once,
// on the UI thread, before any window's menu is applied. The first failure
// is returned unchanged and nothing after it happens: a failed editor bar
// leaves the launcher bar as the application bar, with no `Menus` and no
// listener.
framework::Status install_menus(const framework::App& app);

}  // namespace project_menu
