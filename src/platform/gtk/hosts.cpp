/*
 * Constructs and tears down the per-window and per-web-view records, and looks up a window's child
 * web views. Signal handlers take these records' raw addresses as user data, so each destructor
 * disconnects every handler it connected before the record goes.
 */
#include "platform/gtk/hosts.hpp"

#include "platform/gtk/menu_bars.hpp"

namespace platform::gtk {

WebviewHost::WebviewHost(Core& owner, framework::Label name) : core(owner), label(std::move(name)) {}

WebviewHost::~WebviewHost() {
  if (view) g_signal_handlers_disconnect_by_data(view.get(), this);
  if (content) g_signal_handlers_disconnect_by_data(content.get(), this);
}

WindowHost::WindowHost(Core& owner, framework::Label name) : core(owner), label(std::move(name)) {}

WindowHost::~WindowHost() {
  // The pending idle source takes this record as its data, so it is removed here to keep it from
  // running on a destroyed window.
  if (normal_update != 0) g_source_remove(normal_update);
  if (window != nullptr) g_signal_handlers_disconnect_by_data(window, this);
  if (overlay != nullptr) g_signal_handlers_disconnect_by_data(overlay, this);
  if (window_actions) {
    // The paste handler is connected on the action itself, not on the group, so the action is
    // found by name; a group without it is skipped.
    if (GAction* paste = g_action_map_lookup_action(G_ACTION_MAP(window_actions.get()), "paste")) {
      g_signal_handlers_disconnect_by_data(paste, this);
    }
  }
}

// Linear search in stacking order: the first match wins, and nullptr is returned when none
// matches.
WebviewHost* WindowHost::find_child(const framework::Label& name) const {
  for (const auto& child : children) {
    if (child->label == name) return child.get();
  }
  return nullptr;
}

WebviewHost* WindowHost::find_child(GtkWidget* widget) const {
  for (const auto& child : children) {
    if (child->widget() == widget) return child.get();
  }
  return nullptr;
}

}  // namespace platform::gtk
