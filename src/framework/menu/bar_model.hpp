#pragma once

// Native menu bars as a model: submenus of items, check items, separators
// and the toolkit's own Paste. Item states belong to the bar, so every
// window that shows a bar shows the same states.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/result.hpp"

namespace framework::menu {

// An item's text is shown as given. A shortcut that the page handles itself
// is written into the text ("Show Metrics    Shift+M") and registers nothing.
//
// An accelerator is a key binding the toolkit registers: modifiers, each
// followed by "+", then one key. Modifiers are "CmdOrCtrl" (Ctrl outside
// macOS), "Alt" and "Shift"; the key is a capital letter, a digit, "=", "-"
// or ",". Examples: "CmdOrCtrl+Shift+E", "Alt+Shift+G", "CmdOrCtrl+,". A
// text the toolkit cannot parse leaves the item without an accelerator.
struct Item {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<bool> checked;             // set: a check item
  std::optional<std::string> accelerator;  // "CmdOrCtrl+Shift+E"
};

struct Separator {};
// The toolkit's predefined Paste item: its own text ("Paste", with P as the
// access key) and its own action, an ordinary paste into the focused page.
// It has no id and never reaches the menu-event listener.
struct Paste {};

struct Submenu;
struct Entry {
  std::variant<Item, Separator, Paste, std::vector<Submenu>> value;  // a nested submenu is a one-element vector
};

struct Submenu {
  std::string text;
  std::vector<Entry> entries;
  bool enabled = true;
};

struct ItemState {
  bool enabled = true;
  std::optional<bool> checked;
  friend bool operator==(const ItemState&, const ItemState&) = default;
};

// A bar's fixed structure and its items' current states. The structure never
// changes once built; states change through the application (on the UI
// thread) and are readable from any thread.
class BarModel {
 public:
  // Item ids must be unique within the bar.
  static Result<BarModel> build(std::string id, std::vector<Submenu> menus);

  BarModel(const BarModel& other);
  BarModel& operator=(const BarModel&) = delete;

  const std::string& id() const { return id_; }
  const std::vector<Submenu>& menus() const { return menus_; }
  const Item* find(const std::string& item_id) const;

  Result<ItemState> state(const std::string& item_id) const;
  // Returns whether anything changed.
  Result<bool> set_enabled(const std::string& item_id, bool enabled);
  Result<bool> set_checked(const std::string& item_id, bool checked);

 private:
  BarModel(std::string id, std::vector<Submenu> menus, std::map<std::string, const Item*> items);

  std::string id_;
  std::vector<Submenu> menus_;
  std::map<std::string, const Item*> items_;
  mutable std::mutex mutex_;
  std::map<std::string, ItemState> states_;
};

}  // namespace framework::menu
