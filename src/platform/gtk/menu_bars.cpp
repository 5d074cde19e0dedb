/*
 * Turns a framework bar model into a GMenu model and a GSimpleActionGroup. Each item gets its own
 * action, named item-N, that stores the item's id as object data; activating the action calls the
 * bar's handler with that id. Separators split a menu into sections, disabled submenus point at a
 * disabled action, and parseable accelerators are collected as key bindings. MenuBars caches one
 * realized bar per model through a weak pointer, so windows share it and state changes reach all
 * of them.
 */
#include "platform/gtk/menu_bars.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/accelerator.hpp"

namespace platform::gtk {

namespace menu = framework::menu;

namespace {

// The object-data key under which each item action keeps its item id.
constexpr const char* item_id_key = "vanto-menu-item";
// The toolkit's own Paste item, with P as its access key inside the open menu.
constexpr const char* paste_label = "_Paste";
constexpr const char* paste_accelerator = "<Control>v";

// Builds a detailed action name, for example "vanto-menu" and "item-3" give "vanto-menu.item-3".
std::string qualified(const char* prefix, const std::string& action) { return std::string(prefix) + "." + action; }

void append_section(GMenu* menu, GMenu* section) {
  // Empty sections are dropped, so a leading, trailing or doubled separator adds nothing.
  if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
}

}  // namespace

// Doubles each underscore: "Save_As" becomes "Save__As", which GTK shows with a single underscore
// and no mnemonic.
std::string literal_menu_label(const std::string& text) {
  std::string label;
  for (char c : text) {
    label.push_back(c);
    if (c == '_') label.push_back('_');
  }
  return label;
}

RealizedBar::RealizedBar(const menu::BarModel& bar, ItemHandler on_item)
    : bar_(bar),
      on_item_(std::move(on_item)),
      actions_(GObjectRef<GSimpleActionGroup>::adopt(g_simple_action_group_new())),
      model_(GObjectRef<GMenu>::adopt(g_menu_new())) {
  // Each top-level menu becomes a submenu item on the bar.
  for (const auto& submenu : bar.menus()) {
    auto built = GObjectRef<GMenu>::adopt(build_menu(submenu.entries));
    auto item = GObjectRef<GMenuItem>::adopt(
        g_menu_item_new_submenu(literal_menu_label(submenu.text).c_str(), G_MENU_MODEL(built.get())));
    // Pointing the submenu at a disabled action keeps the submenu from opening.
    if (!submenu.enabled)
      g_menu_item_set_attribute(item.get(), "submenu-action", "s", disabled_submenu_action().c_str());
    g_menu_append_item(model_.get(), item.get());
  }
}

RealizedBar::~RealizedBar() {
  // Each item action's activate handler has this bar as its data; the action may outlive the bar,
  // because the group and the accelerators also hold it.
  for (auto& [id, action] : item_actions_) g_signal_handlers_disconnect_by_data(action.get(), this);
}

GMenu* RealizedBar::build_menu(const std::vector<menu::Entry>& entries) {
  // Returned with a full reference, for the caller to adopt.
  GMenu* built = g_menu_new();
  auto section = GObjectRef<GMenu>::adopt(g_menu_new());
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<menu::Item>(&entry.value)) {
      auto menu_item = GObjectRef<GMenuItem>::adopt(build_item(*item));
      g_menu_append_item(section.get(), menu_item.get());
    } else if (std::holds_alternative<menu::Separator>(entry.value)) {
      // A separator closes the current section and opens a new one.
      append_section(built, section.get());
      section = GObjectRef<GMenu>::adopt(g_menu_new());
    } else if (std::holds_alternative<menu::Paste>(entry.value)) {
      // The web view handles Ctrl+V itself; the accelerator is only shown.
      auto paste =
          GObjectRef<GMenuItem>::adopt(g_menu_item_new(paste_label, qualified(window_action_prefix, "paste").c_str()));
      // The accel attribute only labels the item; nothing is added to accelerators_ for Paste.
      g_menu_item_set_attribute(paste.get(), "accel", "s", paste_accelerator);
      g_menu_append_item(section.get(), paste.get());
    } else if (const auto* nested = std::get_if<std::vector<menu::Submenu>>(&entry.value)) {
      for (const auto& submenu : *nested) {
        auto inner = GObjectRef<GMenu>::adopt(build_menu(submenu.entries));
        auto menu_item = GObjectRef<GMenuItem>::adopt(
            g_menu_item_new_submenu(literal_menu_label(submenu.text).c_str(), G_MENU_MODEL(inner.get())));
        if (!submenu.enabled) {
          g_menu_item_set_attribute(menu_item.get(), "submenu-action", "s", disabled_submenu_action().c_str());
        }
        g_menu_append_item(section.get(), menu_item.get());
      }
    }
  }
  append_section(built, section.get());
  return built;
}

GMenuItem* RealizedBar::build_item(const menu::Item& item) {
  const std::string name = "item-" + std::to_string(next_action_++);
  // The bar's current state, when it has one, wins over the item's initial values.
  const menu::ItemState state = bar_.state(item.id).value_or(menu::ItemState{item.enabled, item.checked});
  // A checkable item gets a boolean-state action and a plain item a stateless one; update() tells
  // them apart by the state type.
  GSimpleAction* action =
      state.checked ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(*state.checked))
                    : g_simple_action_new(name.c_str(), nullptr);
  auto owned = GObjectRef<GSimpleAction>::adopt(action);
  g_simple_action_set_enabled(action, state.enabled);
  // The copied id is freed together with the action.
  g_object_set_data_full(G_OBJECT(action), item_id_key, g_strdup(item.id.c_str()), g_free);
  // With a handler on "activate", a stateful action does not toggle itself:
  // its state changes only when the application sets it.
  g_signal_connect(action, "activate", G_CALLBACK(on_activate), this);
  g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action));

  GMenuItem* menu_item =
      g_menu_item_new(literal_menu_label(item.text).c_str(), qualified(menu_action_prefix, name).c_str());
  if (item.accelerator) {
    if (auto accelerator = gtk_accelerator(*item.accelerator)) {
      Accelerator binding;
      // An accelerator string that GTK cannot parse leaves key 0, so it is neither shown nor
      // bound.
      gtk_accelerator_parse(accelerator->c_str(), &binding.key, &binding.modifiers);
      if (binding.key != 0) {
        g_menu_item_set_attribute(menu_item, "accel", "s", accelerator->c_str());
        // The binding keeps its own reference to the action.
        binding.action = owned;
        accelerators_.push_back(std::move(binding));
      }
    }
  }
  // emplace keeps an existing entry, so when two items share an id, only the first item's action
  // follows later updates.
  item_actions_.emplace(item.id, std::move(owned));
  return menu_item;
}

std::string RealizedBar::disabled_submenu_action() {
  // Shares the counter with the items, so submenu and item action names never collide.
  const std::string name = "submenu-" + std::to_string(next_action_++);
  auto action = GObjectRef<GSimpleAction>::adopt(g_simple_action_new(name.c_str(), nullptr));
  g_simple_action_set_enabled(action.get(), FALSE);
  g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action.get()));
  return qualified(menu_action_prefix, name);
}

void RealizedBar::update(const std::string& item_id) {
  auto found = item_actions_.find(item_id);
  auto state = bar_.state(item_id);
  // Ids with no built action, and ids the bar holds no state for, are ignored.
  if (found == item_actions_.end() || !state) return;
  GSimpleAction* action = found->second.get();
  g_simple_action_set_enabled(action, state->enabled);
  // A checked value is applied only to an action that was built stateful.
  if (state->checked && g_action_get_state_type(G_ACTION(action)) != nullptr) {
    g_simple_action_set_state(action, g_variant_new_boolean(*state->checked));
  }
}

void RealizedBar::on_activate(GSimpleAction* action, GVariant*, gpointer self) {
  const auto* item_id = static_cast<const char*>(g_object_get_data(G_OBJECT(action), item_id_key));
  // Calls the handler with the id stored when the item was built.
  if (item_id != nullptr) static_cast<RealizedBar*>(self)->on_item_(item_id);
}

std::shared_ptr<RealizedBar> MenuBars::realize(const menu::BarModel& bar, RealizedBar::ItemHandler on_item) {
  // Pruning first means any entry still found is alive, so lock() below does not return null.
  std::erase_if(bars_, [](const auto& entry) { return entry.second.expired(); });
  // A bar that is already realized keeps its first handler; this call's on_item is then discarded.
  if (auto found = bars_.find(&bar); found != bars_.end()) return found->second.lock();
  auto realized = std::make_shared<RealizedBar>(bar, std::move(on_item));
  bars_[&bar] = realized;
  return realized;
}

void MenuBars::item_changed(const menu::BarModel& bar, const std::string& item_id) {
  auto found = bars_.find(&bar);
  if (found == bars_.end()) return;
  // A bar that no window shows any more is skipped.
  if (auto realized = found->second.lock()) realized->update(item_id);
}

}  // namespace platform::gtk
