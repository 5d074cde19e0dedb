#pragma once

// Making and forgetting windows, and what they report: a close request asks
// PlatformEvents::on_close_requested (true keeps the window), destruction
// reports on_window_destroyed once the window is forgotten, activation
// changes report on_focus_changed, and moves, resizes and state changes
// (maximized, minimized) report on_window_changed.

#include "framework/platform.hpp"
#include "platform/gtk/hosts.hpp"

namespace platform::gtk {

framework::Status create_window(Core& core, const framework::WindowOptions& options);

// The window's inner size, in physical pixels: the area inside its frame,
// menu bar included.
framework::PhysicalSize inner_size(const WindowHost& window);
double scale_factor(const WindowHost& window);

}  // namespace platform::gtk
