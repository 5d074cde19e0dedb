#pragma once

// What a menu choice does. "Keyboard Shortcuts" shows the shortcut list;
// every other item is passed, by its label, to the page that drives the
// focused window as the DOM event `desktop-menu`, and the page acts on it.

#include <string>
#include <string_view>

#include "framework/app.hpp"

namespace project_menu {

inline constexpr std::string_view shortcut_list_label = "Keyboard Shortcuts";

// Dispatches `desktop-menu` with the label, written as a JSON string, as its detail.
std::string menu_event_script(std::string_view label);

// The menu-event listener, on the UI thread. `item_id` is "<prefix>:<label>",
// split at the first ':'. A choice reaches the focused window's menu source
// only when the prefix matches its kind: "launcher" for a launcher page, any
// other for a project web view. Anything that does not fit is dropped
// without a word.
void handle_menu_event(const framework::App& app, const std::string& item_id);

// Shows the shortcut list in an information box from the blocking pool and
// returns at once.
void show_shortcut_list(const framework::App& app);

}  // namespace project_menu
