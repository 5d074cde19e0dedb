#include "platform/gtk/child_layout.hpp"

#include <gmock/gmock.h>

namespace platform::gtk {
namespace {

using framework::PhysicalSize;

TEST(ChildLayoutTest, ChildGivenTheInnerSizeCoversTheWebViewArea) {
  const ChildPlacement cover{{0, 0}, {1100, 760}, {1100, 760}, true};
  // The menu bar takes 24 of the window's 760.
  EXPECT_EQ(place_child(cover, {1100, 760}, 1, 1100, 736), (LogicalRect{0, 0, 1100, 736}));
  EXPECT_EQ(place_child(cover, {800, 600}, 1, 800, 576), (LogicalRect{0, 0, 800, 576}));
}

TEST(ChildLayoutTest, AutoResizingChildKeepsItsShareOnEachAxis) {
  const ChildPlacement right_half{{500, 100}, {500, 300}, {1000, 600}, true};
  EXPECT_EQ(place_child(right_half, {2000, 300}, 1, 2000, 300), (LogicalRect{1000, 50, 1000, 150}));
}

TEST(ChildLayoutTest, FixedChildKeepsItsPlaceAndIsClippedToTheArea) {
  const ChildPlacement fixed{{500, 100}, {500, 300}, {1000, 600}, false};
  EXPECT_EQ(place_child(fixed, {2000, 1200}, 1, 2000, 1200), (LogicalRect{500, 100, 500, 300}));
  EXPECT_EQ(place_child(fixed, {700, 300}, 1, 700, 300), (LogicalRect{500, 100, 200, 200}));
  const ChildPlacement outside{{-50, 900}, {100, 100}, {1000, 600}, false};
  EXPECT_EQ(place_child(outside, {1000, 600}, 1, 1000, 600), (LogicalRect{0, 600, 50, 0}));
}

TEST(ChildLayoutTest, PhysicalPixelsBecomeLogicalUnitsAtTheScale) {
  const ChildPlacement child{{200, 100}, {400, 300}, {2000, 1200}, false};
  EXPECT_EQ(place_child(child, {2000, 1200}, 2, 1000, 600), (LogicalRect{100, 50, 200, 150}));
}

TEST(ChildLayoutTest, UnknownWindowSizeAtCreationKeepsTheGivenPlace) {
  const ChildPlacement child{{10, 20}, {30, 40}, {0, 0}, true};
  EXPECT_EQ(place_child(child, {800, 600}, 1, 800, 600), (LogicalRect{10, 20, 30, 40}));
}

}  // namespace
}  // namespace platform::gtk
