#pragma once

// The two native menu bars, built once from the menu table.
//
// Items carry no behaviour: a page learns a choice by the item's label and
// reports which labels it wants enabled and checked, so every item is built
// disabled and unchecked. The launcher bar leaves out the text-editing items
// and gives "Close Project" no accelerator; the editor bar ends its Edit menu
// with a separator and the toolkit's own Paste.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/menu/bar_model.hpp"

namespace project_menu {

enum class MenuVariant { launcher, editor };

// "launcher" or "editor": the prefix of the bar's item ids and the bar's own id.
std::string_view variant_word(MenuVariant variant);

// "<variant word>:<label>".
std::string menu_item_id(MenuVariant variant, std::string_view label);

// One item of a bar, as the toolkit knows it.
struct MenuEntry {
  enum class Kind { item, check };
  Kind kind = Kind::item;
  std::string id;
};

struct MenuSet {
  std::shared_ptr<framework::menu::BarModel> bar;
  // One entry per item built from the table, by label; nothing for the
  // separator or Paste.
  std::map<std::string, MenuEntry, std::less<>> items;
};

// Fails only with the framework's own error, unchanged.
framework::Result<MenuSet> build_menu_bar(const framework::App& app, MenuVariant variant);

}  // namespace project_menu
