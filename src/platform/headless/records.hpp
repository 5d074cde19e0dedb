#pragma once

// What the headless platform keeps of its windows and web views. Tests read
// copies of these records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/geometry.hpp"
#include "framework/labels.hpp"
#include "framework/menu/bar_model.hpp"

namespace platform::headless {

struct WindowRecord {
  framework::Label label;
  std::string title;
  double width = 0;  // logical units
  double height = 0;
  double x = 0;  // logical units
  double y = 0;
  double scale_factor = 1.0;
  bool maximized = false;
  bool minimized = false;
  bool visible = true;
  bool focused = false;
  bool decorations = true;
  bool resizable = true;
  std::string icon_png;
  std::optional<framework::WindowGeometry> restored_from;  // saved geometry applied at creation
  std::optional<framework::Label> focused_webview;
  // The menu bar the window shows; the bar belongs to the application.
  const framework::menu::BarModel* menu_bar = nullptr;
  std::optional<std::string> menu_bar_id;
};

struct WebviewRecord {
  framework::Label label;
  framework::Label window;
  bool child = false;                    // false: the window's own web view
  std::string url;                       // the current address; "about:blank" until a load is allowed
  framework::PhysicalPosition position;  // children only
  framework::PhysicalSize size;
  bool auto_resize = false;
  bool visible = true;
  std::vector<std::string> init_scripts;
  std::vector<std::string> evaluated_scripts;  // in order
};

// One state change of a bar item, as the application reported it.
struct MenuChange {
  std::string bar_id;
  std::string item_id;
  framework::menu::ItemState state;  // the state when it was reported
};

// A window's logical length in physical pixels.
std::uint32_t to_physical(double logical, double scale_factor);

}  // namespace platform::headless
