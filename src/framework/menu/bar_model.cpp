/*
 * Holds a menu bar's tree, an index from each item id to its Item inside that tree, and each
 * item's enabled and checked state under a mutex. build walks the nested submenus once, refusing a
 * repeated id, and seeds the states from the items' initial values. The copy constructor rebuilds
 * the index against its own copy of the tree. The state setters report whether the value actually
 * changed.
 */
#include "framework/menu/bar_model.hpp"

namespace framework::menu {

namespace {

// Declared ahead because collect and collect_menu call each other while descending into nested
// submenus.
Status collect(const std::vector<Entry>& entries, std::map<std::string, const Item*>& items);

Status collect_menu(const Submenu& submenu, std::map<std::string, const Item*>& items) {
  return collect(submenu.entries, items);
}

Status collect(const std::vector<Entry>& entries, std::map<std::string, const Item*>& items) {
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<Item>(&entry.value)) {
      // Ids must be unique across the whole bar, not only within one submenu; the first duplicate
      // fails the whole build.
      if (!items.emplace(item->id, item).second) return support::fail("duplicate menu item id `" + item->id + "`");
    } else if (const auto* nested = std::get_if<std::vector<Submenu>>(&entry.value)) {
      for (const auto& submenu : *nested) TRY(collect_menu(submenu, items));
    }
  }
  return support::ok();
}

}  // namespace

Result<BarModel> BarModel::build(std::string id, std::vector<Submenu> menus) {
  BarModel bar(std::move(id), std::move(menus), {});
  for (const auto& submenu : bar.menus_) TRY(collect_menu(submenu, bar.items_));
  // The states are copies, so set_enabled and set_checked never change the Item stored in the
  // tree.
  for (const auto& [item_id, item] : bar.items_) bar.states_[item_id] = {item->enabled, item->checked};
  return bar;
}

BarModel::BarModel(std::string id, std::vector<Submenu> menus, std::map<std::string, const Item*> items)
    : id_(std::move(id)), menus_(std::move(menus)), items_(std::move(items)) {}

BarModel::BarModel(const BarModel& other) : id_(other.id_), menus_(other.menus_) {
  // Item pointers must point into this copy's own menus.
  for (const auto& submenu : menus_) (void)collect_menu(submenu, items_);
  // After construction only states_ changes, so it is the only member read under the source's
  // lock.
  std::lock_guard lock(other.mutex_);
  states_ = other.states_;
}

// Reads the index without the lock, since the index is only written during construction.
const Item* BarModel::find(const std::string& item_id) const {
  auto found = items_.find(item_id);
  return found == items_.end() ? nullptr : found->second;
}

Result<ItemState> BarModel::state(const std::string& item_id) const {
  std::lock_guard lock(mutex_);
  auto found = states_.find(item_id);
  if (found == states_.end()) return support::fail("menu item not found: " + item_id);
  return found->second;
}

Result<bool> BarModel::set_enabled(const std::string& item_id, bool enabled) {
  std::lock_guard lock(mutex_);
  auto found = states_.find(item_id);
  if (found == states_.end()) return support::fail("menu item not found: " + item_id);
  // Reports true only when the value differs; enabling an already enabled item succeeds and
  // returns false.
  bool changed = found->second.enabled != enabled;
  found->second.enabled = enabled;
  return changed;
}

Result<bool> BarModel::set_checked(const std::string& item_id, bool checked) {
  std::lock_guard lock(mutex_);
  auto found = states_.find(item_id);
  if (found == states_.end()) return support::fail("menu item not found: " + item_id);
  // An item with no checked value is a plain item, so setting it fails instead of turning it into
  // a check item.
  if (!found->second.checked) return support::fail("menu item is not a check item: " + item_id);
  bool changed = *found->second.checked != checked;
  found->second.checked = checked;
  return changed;
}

}  // namespace framework::menu
