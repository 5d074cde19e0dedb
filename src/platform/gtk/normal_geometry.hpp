#pragma once

// The size and position a window returns to when it leaves the maximized,
// full-screen or tiled state. GTK 3 tells only the current geometry, which
// while maximized is the screen's, so each window keeps its own: seeded when
// it is created, then taken after every move or resize that leaves it in the
// normal state. UI thread only.

#include <optional>

#include "framework/geometry.hpp"
#include "platform/gtk/hosts.hpp"

namespace platform::gtk {

// Seeds the window's normal geometry with what it is created with and
// follows its moves and resizes from then on. Before the window is shown.
void track_normal_geometry(WindowHost& window, int width, int height, std::optional<LogicalPoint> position);

// True while the window manager imposes the window's size: maximized,
// full screen or tiled.
bool away_from_normal(const WindowHost& window);

// The size (menu bar included) and position in physical pixels, with the
// maximized flag: the current ones in the normal state, the remembered
// normal ones otherwise. A position the system chose while the window was
// never in the normal state is unknown; the current one stands in for it.
framework::WindowGeometry saved_geometry(const WindowHost& window);

}  // namespace platform::gtk
