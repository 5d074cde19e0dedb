/*
 * Maps a child's placement, given in physical pixels, to a logical rectangle. It first scales the
 * placement with the window when auto-resizing, then divides by the scale factor, rounds, and
 * clamps each edge to the web view area.
 */
#include "platform/gtk/child_layout.hpp"

#include <algorithm>
#include <cmath>

namespace platform::gtk {

namespace {

// A physical length that was `part` of `before` and keeps that share of `now`.
double keep_share(double part, std::uint32_t before, std::uint32_t now) {
  // A window that was zero wide or high has no share to keep, so the length stays as given and no
  // division by zero happens.
  if (before == 0) return part;
  // For example, x = 100 in an 800-wide window that is now 1200 wide becomes 150.
  return part * now / before;
}

}  // namespace

LogicalRect place_child(const ChildPlacement& placement, framework::PhysicalSize window_now, double scale,
                        int area_width, int area_height) {
  double x = placement.position.x;
  double y = placement.position.y;
  double width = placement.size.width;
  double height = placement.size.height;
  if (placement.auto_resize) {
    x = keep_share(x, placement.window_size.width, window_now.width);
    width = keep_share(width, placement.window_size.width, window_now.width);
    y = keep_share(y, placement.window_size.height, window_now.height);
    height = keep_share(height, placement.window_size.height, window_now.height);
  }
  // A scale of zero or below counts as 1, so the divisions below neither divide by zero nor flip
  // signs.
  if (scale <= 0) scale = 1;
  const int left = std::clamp(static_cast<int>(std::lround(x / scale)), 0, std::max(area_width, 0));
  const int top = std::clamp(static_cast<int>(std::lround(y / scale)), 0, std::max(area_height, 0));
  // Right and bottom never fall below left and top, so the size is never negative. For example, x
  // = 300 and width = 200 at scale 2 in a 120-wide area give left 120 and right 120, a width of 0.
  const int right = std::clamp(static_cast<int>(std::lround((x + width) / scale)), left, std::max(area_width, left));
  const int bottom = std::clamp(static_cast<int>(std::lround((y + height) / scale)), top, std::max(area_height, top));
  return {left, top, right - left, bottom - top};
}

}  // namespace platform::gtk
