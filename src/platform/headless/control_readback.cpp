// Reading the headless platform's records back, on the loop thread.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::Result;
namespace menu = framework::menu;

std::vector<Label> HeadlessPlatform::windows() {
  auto work = [this] { return with_table([](WindowTable& table) { return table.window_labels(); }); };
  return loop_.call(work);
}

std::vector<Label> HeadlessPlatform::webviews() {
  auto work = [this] { return with_table([](WindowTable& table) { return table.webview_labels(); }); };
  return loop_.call(work);
}

Result<WindowRecord> HeadlessPlatform::window(const Label& window) {
  auto work = [&] {
    return with_table([&](WindowTable& table) -> Result<WindowRecord> {
      TRY_ASSIGN(auto* record, table.window(window));
      return *record;
    });
  };
  return loop_.call(work);
}

Result<WebviewRecord> HeadlessPlatform::webview(const Label& webview) {
  auto work = [&] {
    return with_table([&](WindowTable& table) -> Result<WebviewRecord> {
      TRY_ASSIGN(auto* record, table.webview(webview));
      return *record;
    });
  };
  return loop_.call(work);
}

Result<std::vector<WebviewRecord>> HeadlessPlatform::children(const Label& window) {
  auto work = [&] {
    return with_table([&](WindowTable& table) -> Result<std::vector<WebviewRecord>> {
      // An unknown window is an error rather than an empty list of children.
      TRY(table.window(window));
      std::vector<WebviewRecord> children;
      for (const auto& label : table.webview_labels()) {
        // Dereferencing without a check holds because the label was just listed by the same table
        // under the same lock.
        auto* record = *table.webview(label);
        // Top-level web views and children of other windows are skipped, so a window with no
        // children gives an empty list.
        if (record->child && record->window == window) children.push_back(*record);
      }
      return children;
    });
  };
  return loop_.call(work);
}

std::optional<Label> HeadlessPlatform::focused_window() {
  auto work = [this] { return with_table([](WindowTable& table) { return table.focused(); }); };
  return loop_.call(work);
}

// Goes through webview(), so the scripts are a copy taken on the loop thread.
Result<std::vector<std::string>> HeadlessPlatform::evaluated_scripts(const Label& webview) {
  TRY_ASSIGN(auto record, this->webview(webview));
  return record.evaluated_scripts;
}

Result<const menu::BarModel*> HeadlessPlatform::menu_bar(const Label& window) {
  TRY_ASSIGN(auto record, this->window(window));
  return record.menu_bar;
}

Result<menu::ItemState> HeadlessPlatform::menu_item_state(const Label& window, const std::string& item_id) {
  auto work = [&] {
    return with_table([&](WindowTable& table) -> Result<menu::ItemState> {
      TRY_ASSIGN(auto* record, table.window(window));
      // A window without a bar is an error, which keeps it distinct from an item the bar lacks.
      if (record->menu_bar == nullptr) return support::fail("the window `" + window + "` shows no menu bar");
      return record->menu_bar->state(item_id);
    });
  };
  return loop_.call(work);
}

// Runs on the loop thread and returns a copy, so later changes don't alter what the test holds.
std::vector<MenuChange> HeadlessPlatform::menu_changes() {
  auto work = [this] {
    std::lock_guard lock(mutex_);
    return menu_changes_;
  };
  return loop_.call(work);
}

std::vector<std::string> HeadlessPlatform::registered_schemes() {
  // Read directly under the lock, not through the loop: register_scheme refuses new schemes once
  // the loop has started.
  std::lock_guard lock(mutex_);
  return schemes_;
}

}  // namespace platform::headless
