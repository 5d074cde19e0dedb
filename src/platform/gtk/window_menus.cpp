/*
 * Installs a realized menu bar into a window and removes it again. show_bar_in_window realizes the
 * model through core.bars and inserts its actions under menu_action_prefix. It places the bar
 * widget first in the window's vertical box and builds a per-window accelerator group whose
 * closures each hold a reference to their action. The resulting WindowMenu is stored on the window
 * and remembers its source model. Showing the same model again therefore does nothing, while any
 * other model, or null, first goes through remove_bar.
 */
#include "platform/gtk/window_menus.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/core.hpp"

namespace platform::gtk {

namespace {

gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  auto* action = G_ACTION(data);
  // Returning FALSE for a disabled action leaves the key press unconsumed, so it goes on to other
  // handlers.
  if (!g_action_get_enabled(action)) return FALSE;
  g_action_activate(action, nullptr);
  return TRUE;
}

// Drops the reference the closure took on its action when the closure is finalized.
void release_action(gpointer data, GClosure*) { g_object_unref(data); }

void remove_bar(WindowHost& window) {
  if (!window.menu) return;
  gtk_widget_destroy(window.menu->widget);
  gtk_window_remove_accel_group(window.gtk_window(), window.menu->accelerators.get());
  gtk_widget_insert_action_group(window.window, menu_action_prefix, nullptr);
  window.menu.reset();
}

}  // namespace

void show_bar_in_window(Core& core, WindowHost& window, const framework::menu::BarModel* bar) {
  // Compared by pointer, so only the same model object skips the rebuild.
  if (window.menu && window.menu->source == bar) return;
  remove_bar(window);
  if (bar == nullptr) return;

  auto menu = std::make_unique<WindowMenu>();
  menu->source = bar;
  menu->bar = core.bars.realize(*bar, [&core](const std::string& item_id) {
    if (core.events != nullptr) core.events->on_menu_item(item_id);
  });
  gtk_widget_insert_action_group(window.window, menu_action_prefix, menu->bar->actions());
  menu->widget = gtk_menu_bar_new_from_model(menu->bar->model());
  gtk_box_pack_start(GTK_BOX(window.box), menu->widget, FALSE, FALSE, 0);
  // The overlay was packed at the end, so moving the bar to index 0 puts it above the web views.
  gtk_box_reorder_child(GTK_BOX(window.box), menu->widget, 0);
  gtk_widget_show_all(menu->widget);

  menu->accelerators = GObjectRef<GtkAccelGroup>::adopt(gtk_accel_group_new());
  for (const auto& binding : menu->bar->accelerators()) {
    GClosure* closure = g_cclosure_new(G_CALLBACK(on_accelerator), g_object_ref(binding.action.get()), release_action);
    gtk_accel_group_connect(menu->accelerators.get(), binding.key, binding.modifiers, GTK_ACCEL_VISIBLE, closure);
  }
  gtk_window_add_accel_group(window.gtk_window(), menu->accelerators.get());
  window.menu = std::move(menu);
}

}  // namespace platform::gtk
