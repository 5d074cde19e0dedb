#pragma once

// The GTK side of menu bars. A bar is realized once, as one menu model and
// one action group ("vanto-menu") that every window showing the bar shares,
// so an item's state is the bar's in all of them. Choosing an item (by mouse
// or accelerator) calls the bar's item handler; state changes the
// application makes are mirrored with update() and never look like a choice.
// The application's labels are shown literally: an underscore is not a
// mnemonic, so no menu title competes with the application's Alt
// accelerators. Only the toolkit's Paste item has an access key (P), which
// works inside the open menu.

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/menu/bar_model.hpp"
#include "platform/gtk/gobject_ref.hpp"

namespace platform::gtk {

inline constexpr const char* menu_action_prefix = "vanto-menu";
inline constexpr const char* window_action_prefix = "vanto-window";

class RealizedBar {
 public:
  using ItemHandler = std::function<void(const std::string& item_id)>;

  struct Accelerator {
    guint key = 0;
    GdkModifierType modifiers = static_cast<GdkModifierType>(0);
    GObjectRef<GSimpleAction> action;
  };

  RealizedBar(const framework::menu::BarModel& bar, ItemHandler on_item);
  RealizedBar(const RealizedBar&) = delete;
  RealizedBar& operator=(const RealizedBar&) = delete;
  ~RealizedBar();

  GMenuModel* model() const { return G_MENU_MODEL(model_.get()); }
  GActionGroup* actions() const { return G_ACTION_GROUP(actions_.get()); }
  // The items whose accelerator is a key binding.
  const std::vector<Accelerator>& accelerators() const { return accelerators_; }

  // Shows the item's current state from the bar.
  void update(const std::string& item_id);

 private:
  GMenu* build_menu(const std::vector<framework::menu::Entry>& entries);
  GMenuItem* build_item(const framework::menu::Item& item);
  std::string disabled_submenu_action();
  static void on_activate(GSimpleAction* action, GVariant* parameter, gpointer self);

  const framework::menu::BarModel& bar_;
  ItemHandler on_item_;
  GObjectRef<GSimpleActionGroup> actions_;
  GObjectRef<GMenu> model_;
  std::map<std::string, GObjectRef<GSimpleAction>> item_actions_;  // by item id
  std::vector<Accelerator> accelerators_;
  int next_action_ = 0;
};

// The realized bars, each kept while some window shows it.
class MenuBars {
 public:
  std::shared_ptr<RealizedBar> realize(const framework::menu::BarModel& bar, RealizedBar::ItemHandler on_item);
  void item_changed(const framework::menu::BarModel& bar, const std::string& item_id);

 private:
  std::map<const framework::menu::BarModel*, std::weak_ptr<RealizedBar>> bars_;
};

// A label GTK shows as it is written.
std::string literal_menu_label(const std::string& text);

}  // namespace platform::gtk
