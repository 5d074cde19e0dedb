// The web view operations of the headless platform.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::Result;
using framework::Status;

namespace {

// Runs `change` on the web view's record.
template <class F>
Status change_webview(WindowTable& table, const Label& webview, F change) {
  // An unknown label returns the table's "webview not found" failure at once, and `change` never
  // runs.
  TRY_ASSIGN(auto* record, table.webview(webview));
  change(*record);
  return support::ok();
}

}  // namespace

Status HeadlessPlatform::add_child_webview(const Label& window, const framework::ChildWebviewOptions& options) {
  // The operation's own name and labels go to `failures_.check` before anything else, so a failure
  // reported there leaves the table untouched.
  TRY(failures_.check("add_child_webview", window, options.label));
  // This fails for an unknown window or a label already used by any window or web view, and then
  // no navigation happens.
  TRY(with_table([&](WindowTable& table) { return table.add_child(window, options); }));
  // The child is stored with the blank address first; navigating happens only after `with_table`
  // has returned.
  navigate_now(options.label, options.url);
  return support::ok();
}

Status HeadlessPlatform::show_webview(const Label& webview) {
  TRY(failures_.check("show_webview", webview));
  return with_table([&](WindowTable& table) {
    return change_webview(table, webview, [](WebviewRecord& record) { record.visible = true; });
  });
}

Status HeadlessPlatform::hide_webview(const Label& webview) {
  TRY(failures_.check("hide_webview", webview));
  return with_table([&](WindowTable& table) {
    return change_webview(table, webview, [](WebviewRecord& record) { record.visible = false; });
  });
}

Status HeadlessPlatform::focus_webview(const Label& webview) {
  TRY(failures_.check("focus_webview", webview));
  // Only the window's `focused_webview` changes here; which window has focus stays as it was, and
  // no focus event is emitted.
  return with_table([&](WindowTable& table) -> Status {
    TRY_ASSIGN(auto* record, table.webview(webview));
    TRY_ASSIGN(auto* window, table.window(record->window));
    window->focused_webview = webview;
    return support::ok();
  });
}

Status HeadlessPlatform::close_webview(const Label& webview) {
  TRY(failures_.check("close_webview", webview));
  // `remove_child` refuses a window's own web view, which goes only when its window is removed.
  return with_table([&](WindowTable& table) { return table.remove_child(webview); });
}

Status HeadlessPlatform::evaluate_script(const Label& webview, const std::string& script) {
  TRY(failures_.check("evaluate_script", webview));
  return with_table([&](WindowTable& table) {
    // The script is appended to `evaluated_scripts` in call order and is not run here.
    return change_webview(table, webview, [&](WebviewRecord& record) { record.evaluated_scripts.push_back(script); });
  });
}

Result<std::string> HeadlessPlatform::webview_url(const Label& webview) {
  TRY(failures_.check("webview_url", webview));
  return with_table([&](WindowTable& table) -> Result<std::string> {
    TRY_ASSIGN(auto* record, table.webview(webview));
    return record->url;
  });
}

}  // namespace platform::headless
