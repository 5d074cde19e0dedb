/*
 * Two label-keyed maps hold the windows and the web views in one shared label space, with each
 * window's own web view stored under the window's label. Windows are kept in logical units and
 * reported in physical pixels through `inner_size` and `geometry`. `resize` and `rescale` pass
 * each size change on to the window's web views through `scale_children`. Focus is one optional
 * label, kept in step with every record's `focused` flag by `focus`. Removing a window takes all
 * its web views with it and clears focus if the window held it.
 */
#include "platform/headless/window_table.hpp"

#include <cmath>

namespace platform::headless {

using framework::Label;
using framework::PhysicalSize;
using framework::Result;
using framework::Status;

std::uint32_t to_physical(double logical, double scale_factor) {
  // The result is rounded to the nearest pixel; for example, 100.4 × 1.5 = 150.6 gives 151. Zero
  // or negative results become 0.
  const double pixels = std::round(logical * scale_factor);
  return pixels <= 0 ? 0 : static_cast<std::uint32_t>(pixels);
}

namespace {

std::string label_taken_text(const Label& label) {
  return "a window or web view with the label `" + label + "` already exists";
}

// A length that was `part` of `before` and keeps that share of `after`.
std::uint32_t keep_share(std::uint32_t part, std::uint32_t before, std::uint32_t after) {
  // With no old length there is no share to keep, so the part stays as it was.
  if (before == 0) return part;
  // The product is computed in double so that `part * after` cannot overflow. For example, part
  // 200 of 800 growing to 1200 gives 300.
  return static_cast<std::uint32_t>(std::llround(static_cast<double>(part) * after / before));
}

std::int32_t keep_share(std::int32_t part, std::uint32_t before, std::uint32_t after) {
  if (before == 0) return part;
  // This is the signed form for positions. For example, x -50 of 1000 shrinking to 500 gives -25.
  return static_cast<std::int32_t>(std::llround(static_cast<double>(part) * after / before));
}

}  // namespace

bool WindowTable::label_taken(const Label& label) const {
  // Both maps are checked because a window's own web view takes the window's label, so no child
  // may reuse it.
  return windows_.contains(label) || webviews_.contains(label);
}

Status WindowTable::add_window(const framework::WindowOptions& options) {
  if (label_taken(options.label)) return support::fail(label_taken_text(options.label));
  WindowRecord window;
  window.label = options.label;
  window.title = options.title;
  // The scale factor comes from the table default, not from the options.
  window.scale_factor = default_scale_factor_;
  window.width = options.width;
  window.height = options.height;
  // A window with no position given is placed at 0, 0.
  window.x = options.x.value_or(0);
  window.y = options.y.value_or(0);
  window.maximized = options.maximized;
  window.visible = options.visible;
  window.decorations = options.decorations;
  window.resizable = options.resizable;
  window.icon_png = options.icon_png;
  if (options.restore) {
    // Saved geometry is in physical pixels of the screen it was saved on.
    window.x = options.restore->x / window.scale_factor;
    window.y = options.restore->y / window.scale_factor;
    window.width = options.restore->width / window.scale_factor;
    window.height = options.restore->height / window.scale_factor;
    // The window is maximized if either the options or the saved geometry say so.
    window.maximized = options.maximized || options.restore->maximized;
    window.restored_from = options.restore;
  }

  WebviewRecord own;
  own.label = options.label;
  own.window = options.label;
  own.url = blank_url;
  // The own web view starts at the window's full inner size in physical pixels.
  own.size = inner_size(window);
  own.init_scripts = options.init_scripts;

  // Both records are inserted only after the label check, so a failed call leaves the table
  // unchanged.
  windows_.emplace(options.label, std::move(window));
  webviews_.emplace(options.label, std::move(own));
  return support::ok();
}

Status WindowTable::add_child(const Label& window, const framework::ChildWebviewOptions& options) {
  // An unknown window is reported before a taken label.
  if (!windows_.contains(window)) return support::fail("window not found: " + window);
  if (label_taken(options.label)) return support::fail(label_taken_text(options.label));
  WebviewRecord child;
  child.label = options.label;
  child.window = window;
  child.child = true;
  child.url = blank_url;
  // A child's position and size are taken as physical pixels, unchanged.
  child.position = options.position;
  child.size = options.size;
  child.auto_resize = options.auto_resize;
  child.init_scripts = options.init_scripts;
  webviews_.emplace(options.label, std::move(child));
  return support::ok();
}

bool WindowTable::remove_window(const Label& window) {
  if (windows_.erase(window) == 0) return false;
  // This removes the own web view and every child whose `window` is this label.
  std::erase_if(webviews_, [&](const auto& entry) { return entry.second.window == window; });
  // Focus is cleared without returning a `FocusChange`, so no record of the lost focus is
  // produced.
  if (focused_ == window) focused_.reset();
  return true;
}

Status WindowTable::remove_child(const Label& webview) {
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return support::fail("webview not found: " + webview);
  if (!found->second.child) return support::fail("the web view `" + webview + "` closes with its window");
  auto window = windows_.find(found->second.window);
  // The window's `focused_webview` is cleared when it names this child, so it never refers to a
  // removed web view.
  if (window != windows_.end() && window->second.focused_webview == webview) window->second.focused_webview.reset();
  webviews_.erase(found);
  return support::ok();
}

Result<WindowRecord*> WindowTable::window(const Label& label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return support::fail("window not found: " + label);
  // A `std::map` element keeps its address until that element is erased, so the pointer stays
  // valid across later inserts.
  return &found->second;
}

Status WindowTable::require_window(const Label& label) const {
  if (!windows_.contains(label)) return support::fail("window not found: " + label);
  return support::ok();
}

Status WindowTable::require_webview(const Label& label) const {
  if (!webviews_.contains(label)) return support::fail("webview not found: " + label);
  return support::ok();
}

Result<WebviewRecord*> WindowTable::webview(const Label& label) {
  auto found = webviews_.find(label);
  if (found == webviews_.end()) return support::fail("webview not found: " + label);
  return &found->second;
}

std::vector<Label> WindowTable::window_labels() const {
  std::vector<Label> labels;
  // The labels come out in the map's sorted label order.
  for (const auto& [label, record] : windows_) labels.push_back(label);
  return labels;
}

std::vector<Label> WindowTable::webview_labels() const {
  std::vector<Label> labels;
  for (const auto& [label, record] : webviews_) labels.push_back(label);
  return labels;
}

FocusChange WindowTable::focus(const std::optional<Label>& window) {
  // Asking for the current focus, including none when none is focused, changes nothing and returns
  // both fields empty.
  if (window == focused_) return {};
  FocusChange change{focused_, window};
  // `at` throws for a label that is not a window, so callers check first.
  if (focused_) windows_.at(*focused_).focused = false;
  if (window) windows_.at(*window).focused = true;
  focused_ = window;
  return change;
}

void WindowTable::resize(WindowRecord& window, double width, double height) {
  // The old inner size is captured before the change, so children scale from the old size to the
  // new one.
  const PhysicalSize before = inner_size(window);
  window.width = width;
  window.height = height;
  scale_children(window.label, before, inner_size(window));
}

void WindowTable::rescale(WindowRecord& window, double factor) {
  const PhysicalSize before = inner_size(window);
  // The logical size stays the same. For example, 800 at factor 1 becomes 1600 physical at factor
  // 2, and auto-resizing children double with it.
  window.scale_factor = factor;
  scale_children(window.label, before, inner_size(window));
}

void WindowTable::scale_children(const Label& window, PhysicalSize before, PhysicalSize after) {
  for (auto& [label, webview] : webviews_) {
    if (webview.window != window) continue;
    // The window's own web view always takes the whole new inner size.
    if (!webview.child) {
      webview.size = after;
      continue;
    }
    // Children without `auto_resize` keep their position and size as they were.
    if (!webview.auto_resize) continue;
    webview.position.x = keep_share(webview.position.x, before.width, after.width);
    webview.position.y = keep_share(webview.position.y, before.height, after.height);
    webview.size.width = keep_share(webview.size.width, before.width, after.width);
    webview.size.height = keep_share(webview.size.height, before.height, after.height);
  }
}

PhysicalSize WindowTable::inner_size(const WindowRecord& window) {
  return {to_physical(window.width, window.scale_factor), to_physical(window.height, window.scale_factor)};
}

framework::WindowGeometry WindowTable::geometry(const WindowRecord& window) {
  const PhysicalSize size = inner_size(window);
  return {.x = static_cast<std::int32_t>(std::lround(window.x * window.scale_factor)),
          .y = static_cast<std::int32_t>(std::lround(window.y * window.scale_factor)),
          .width = size.width,
          .height = size.height,
          .maximized = window.maximized};
}

}  // namespace platform::headless
