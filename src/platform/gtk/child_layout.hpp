#pragma once

// Where a child web view sits in its window. The framework gives a child's
// position and size in physical pixels of the window's inner area; GTK lays
// widgets out in logical units inside the area under the menu bar.

#include "framework/geometry.hpp"

namespace platform::gtk {

struct LogicalRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};

struct ChildPlacement {
  framework::PhysicalPosition position;
  framework::PhysicalSize size;
  // The window's inner size when the placement was given; an auto-resizing
  // child keeps its share of it on each axis as the window resizes.
  framework::PhysicalSize window_size;
  bool auto_resize = false;
};

// The child's rectangle in the web view area (`area_width` x `area_height`,
// logical), for a window whose inner size is now `window_now` at `scale`.
// Clipped to the area, so a child given the whole inner size covers the area
// even when a menu bar takes part of the window.
LogicalRect place_child(const ChildPlacement& placement, framework::PhysicalSize window_now, double scale,
                        int area_width, int area_height);

}  // namespace platform::gtk
