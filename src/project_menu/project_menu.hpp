#pragma once

// The native menus of launcher and project windows: two bars built from one
// table, each window's bar and item states following the web view that
// drives it, and menu choices handed to that web view.

#include "project_menu/install_menus.hpp"
#include "project_menu/menu_bar.hpp"
#include "project_menu/menu_events.hpp"
#include "project_menu/menu_sections.hpp"
#include "project_menu/menus.hpp"
#include "project_menu/shortcut_label.hpp"
#include "project_menu/shortcut_list.hpp"
#include "project_menu/window_menu.hpp"
