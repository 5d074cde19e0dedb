// The window operations of the headless platform.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::PhysicalSize;
using framework::Result;
using framework::Status;
using framework::WindowGeometry;

Status HeadlessPlatform::create_window(const framework::WindowOptions& options) {
  TRY(failures_.check("create_window", options.label));
  // Inside the table step the window is added and, when asked, takes focus; the step returns who
  // lost and who gained focus, so the events can be emitted after `with_table` has returned.
  TRY_ASSIGN(FocusChange change, with_table([&](WindowTable& table) -> Result<FocusChange> {
               TRY(table.add_window(options));
               // A hidden window, or one created with focus off, takes no focus, and the empty
               // `FocusChange` makes `emit_focus` have nothing to report.
               if (options.focus && options.visible) return table.focus(options.label);
               return FocusChange{};
             }));
  // Navigation runs before the focus events, and both run only when the window was added.
  navigate_now(options.label, options.url);
  emit_focus(change);
  return support::ok();
}

Status HeadlessPlatform::close_window(const Label& window) {
  TRY(failures_.check("close_window", window));
  // An unknown window fails here, before any close request is raised.
  TRY(with_table([&](WindowTable& table) { return table.require_window(window); }));
  auto* events = running_events();
  // While events are running, `on_close_requested` decides: when it returns true, the window is
  // left in place and the call still succeeds. With no running events, the window is destroyed at
  // once.
  if (events != nullptr && events->on_close_requested(window)) return support::ok();
  destroy_now(window);
  return support::ok();
}

Status HeadlessPlatform::destroy_window(const Label& window) {
  TRY(failures_.check("destroy_window", window));
  // Unlike `close_window`, this raises no close request and always destroys a window that exists.
  TRY(with_table([&](WindowTable& table) { return table.require_window(window); }));
  destroy_now(window);
  return support::ok();
}

Status HeadlessPlatform::set_title(const Label& window, const std::string& title) {
  TRY(failures_.check("set_title", window));
  return with_table([&](WindowTable& table) -> Status {
    TRY_ASSIGN(auto* record, table.window(window));
    record->title = title;
    return support::ok();
  });
}

Result<std::string> HeadlessPlatform::title(const Label& window) {
  TRY(failures_.check("title", window));
  return with_table([&](WindowTable& table) -> Result<std::string> {
    TRY_ASSIGN(auto* record, table.window(window));
    return record->title;
  });
}

// The member pointer picks which flag to set. The flag is always written, but
// `emit_window_changed` fires only when the value differed, so maximizing an already maximized
// window emits nothing.
Status HeadlessPlatform::set_window_state(const std::string& operation, const Label& window, bool WindowRecord::*flag,
                                          bool value) {
  TRY(failures_.check(operation, window));
  TRY_ASSIGN(bool changed, with_table([&](WindowTable& table) -> Result<bool> {
               TRY_ASSIGN(auto* record, table.window(window));
               const bool differs = (*record).*flag != value;
               (*record).*flag = value;
               return differs;
             }));
  if (changed) emit_window_changed(window);
  return support::ok();
}

Status HeadlessPlatform::maximize(const Label& window) {
  // Only `maximized` changes; `minimized` keeps its value.
  return set_window_state("maximize", window, &WindowRecord::maximized, true);
}

Status HeadlessPlatform::unminimize(const Label& window) {
  return set_window_state("unminimize", window, &WindowRecord::minimized, false);
}

Result<bool> HeadlessPlatform::is_maximized(const Label& window) {
  TRY(failures_.check("is_maximized", window));
  return with_table([&](WindowTable& table) -> Result<bool> {
    TRY_ASSIGN(auto* record, table.window(window));
    return record->maximized;
  });
}

Status HeadlessPlatform::focus_window(const Label& window) {
  TRY(failures_.check("focus_window", window));
  TRY_ASSIGN(FocusChange change, with_table([&](WindowTable& table) -> Result<FocusChange> {
               // This check must come first: `WindowTable::focus` uses `map::at`, which throws for
               // a label it does not hold.
               TRY(table.require_window(window));
               return table.focus(window);
             }));
  emit_focus(change);
  return support::ok();
}

Result<bool> HeadlessPlatform::is_focused(const Label& window) {
  TRY(failures_.check("is_focused", window));
  return with_table([&](WindowTable& table) -> Result<bool> {
    TRY_ASSIGN(auto* record, table.window(window));
    return record->focused;
  });
}

Result<PhysicalSize> HeadlessPlatform::inner_size(const Label& window) {
  TRY(failures_.check("inner_size", window));
  return with_table([&](WindowTable& table) -> Result<PhysicalSize> {
    TRY_ASSIGN(auto* record, table.window(window));
    // The logical size is converted to physical pixels; for example, width 800 at scale 1.5 is
    // 1200.
    return WindowTable::inner_size(*record);
  });
}

Result<double> HeadlessPlatform::scale_factor(const Label& window) {
  TRY(failures_.check("scale_factor", window));
  return with_table([&](WindowTable& table) -> Result<double> {
    TRY_ASSIGN(auto* record, table.window(window));
    return record->scale_factor;
  });
}

Result<WindowGeometry> HeadlessPlatform::geometry(const Label& window) {
  TRY(failures_.check("geometry", window));
  return with_table([&](WindowTable& table) -> Result<WindowGeometry> {
    TRY_ASSIGN(auto* record, table.window(window));
    // The position is also converted to physical pixels and rounded; for example, x 10.3 at scale
    // 2 is 21.
    return WindowTable::geometry(*record);
  });
}

}  // namespace platform::headless
