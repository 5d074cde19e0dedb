// Injected events: what a user or the system does to windows, pages and menus.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::Result;
using framework::Status;

// Each injected event runs its work through loop_.call and returns what the work returns. The
// lambdas capture by reference, so they rely on loop_.call running the work before it returns.
// Here, true means a handler kept the window; otherwise the window is destroyed at once and false
// is returned.
Result<bool> HeadlessPlatform::request_close(const Label& window) {
  auto work = [&]() -> Result<bool> {
    // The event listener is fetched first; if that fails, the window is not even looked up.
    TRY_ASSIGN(auto* events, injection_events());
    TRY(with_table([&](WindowTable& table) { return table.require_window(window); }));
    if (events->on_close_requested(window)) return true;
    destroy_now(window);
    return false;
  };
  return loop_.call(work);
}

Status HeadlessPlatform::focus(const Label& window) {
  auto work = [&]() -> Status {
    TRY(injection_events());
    // The focus change is computed inside the table access but emitted after it, so listeners run
    // outside with_table.
    TRY_ASSIGN(FocusChange change, with_table([&](WindowTable& table) -> Result<FocusChange> {
                 TRY(table.require_window(window));
                 return table.focus(window);
               }));
    emit_focus(change);
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::unfocus_all() {
  auto work = [&]() -> Status {
    TRY(injection_events());
    // Focusing no window clears focus everywhere, and with no label to check this step cannot
    // fail.
    emit_focus(with_table([](WindowTable& table) { return table.focus(std::nullopt); }));
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::resize(const Label& window, double width, double height) {
  auto work = [&]() -> Status {
    TRY(injection_events());
    // The record changes inside the table access, and on_window_changed is emitted only once that
    // access is over.
    TRY(with_table([&](WindowTable& table) -> Status {
      TRY_ASSIGN(auto* record, table.window(window));
      table.resize(*record, width, height);
      return support::ok();
    }));
    emit_window_changed(window);
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::minimize(const Label& window) {
  auto work = [&]() -> Status {
    TRY(injection_events());
    TRY(with_table([&](WindowTable& table) -> Status {
      TRY_ASSIGN(auto* record, table.window(window));
      // Only the flag is set; nothing in these injections clears it again.
      record->minimized = true;
      return support::ok();
    }));
    emit_window_changed(window);
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::destroy(const Label& window) {
  auto work = [&]() -> Status {
    TRY(injection_events());
    TRY(with_table([&](WindowTable& table) { return table.require_window(window); }));
    destroy_now(window);
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::set_scale_factor(const Label& window, double factor) {
  // !(factor > 0) also rejects NaN, since every comparison with NaN is false. The check runs on
  // the calling thread, before anything goes onto the loop.
  if (!(factor > 0)) return support::fail("a scale factor must be positive");
  // Unlike the other injections, this one does not fetch injection_events before changing the
  // table.
  auto work = [&]() -> Status {
    TRY(with_table([&](WindowTable& table) -> Status {
      TRY_ASSIGN(auto* record, table.window(window));
      table.rescale(*record, factor);
      return support::ok();
    }));
    emit_window_changed(window);
    return support::ok();
  };
  return loop_.call(work);
}

Result<bool> HeadlessPlatform::navigate(const Label& webview, const std::string& url) {
  auto work = [&]() -> Result<bool> {
    TRY(injection_events());
    TRY(with_table([&](WindowTable& table) { return table.require_webview(webview); }));
    // navigate_now supplies the boolean result once the web view is known to exist.
    return navigate_now(webview, url);
  };
  return loop_.call(work);
}

Status HeadlessPlatform::finish_page_load(const Label& webview, bool succeeded) {
  auto work = [&]() -> Status {
    TRY_ASSIGN(auto* events, injection_events());
    TRY(with_table([&](WindowTable& table) { return table.require_webview(webview); }));
    // The success flag is reported exactly as given, with no check against the page itself.
    events->on_page_loaded(webview, succeeded);
    return support::ok();
  };
  return loop_.call(work);
}

Status HeadlessPlatform::request_termination() {
  auto work = [&]() -> Status {
    TRY_ASSIGN(auto* events, injection_events());
    events->on_termination_requested();
    return support::ok();
  };
  return loop_.call(work);
}

// The item must belong to the focused window's menu bar. The call fails with no focused window, no
// bar, an unknown item id or a disabled item, and reports on_menu_item only after every check has
// passed, outside the table access.
Status HeadlessPlatform::choose_menu_item(const std::string& item_id) {
  auto work = [&]() -> Status {
    TRY_ASSIGN(auto* events, injection_events());
    TRY(with_table([&](WindowTable& table) -> Status {
      const auto focused = table.focused();
      if (!focused) return support::fail("no window has focus");
      TRY_ASSIGN(auto* window, table.window(*focused));
      if (window->menu_bar == nullptr) return support::fail("the window `" + *focused + "` shows no menu bar");
      TRY_ASSIGN(auto state, window->menu_bar->state(item_id));
      if (!state.enabled) return support::fail("menu item is disabled: " + item_id);
      return support::ok();
    }));
    events->on_menu_item(item_id);
    return support::ok();
  };
  return loop_.call(work);
}

}  // namespace platform::headless
