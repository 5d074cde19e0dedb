#pragma once

// Putting a realized bar (see menu_bars.hpp) into a window: the menu bar
// widget at the top of the window, the bar's shared actions, and the
// window's own accelerator group for the bar's key bindings (a binding
// fires only while its item is enabled).

#include "framework/menu/bar_model.hpp"
#include "framework/result.hpp"

namespace platform::gtk {

struct Core;
struct WindowHost;

// Replaces the bar the window shows; null removes it.
void show_bar_in_window(Core& core, WindowHost& window, const framework::menu::BarModel* bar);

}  // namespace platform::gtk
