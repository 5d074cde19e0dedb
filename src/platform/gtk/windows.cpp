/*
 * Builds GTK top-level windows for the framework and turns their signals into PlatformEvents
 * calls. create_window sets up a vertical box holding an overlay, whose base child is the window's
 * own web view, plus a "vanto-window" action group and the signal handlers. It stores the
 * WindowHost in core.windows before showing the window and starting the first load. Each handler
 * receives the WindowHost as user data. on_destroy extracts the host from core.windows and so
 * destroys it. Child web views are positioned by on_child_position from their stored placement.
 */
#include "platform/gtk/windows.hpp"

#include <cmath>

#include "platform/gtk/core.hpp"
#include "platform/gtk/normal_geometry.hpp"
#include "platform/gtk/webviews.hpp"

namespace platform::gtk {

using framework::Label;

namespace {

// Rounds half away from zero: 100.5 becomes 101 and -0.5 becomes -1.
int logical(double value) { return static_cast<int>(std::lround(value)); }

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  // TRUE keeps the window; otherwise GTK destroys it.
  return host.core.events != nullptr && host.core.events->on_close_requested(host.label) ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  Core& core = host.core;
  // The label is copied first because the extract below destroys the host and its label with it.
  const Label label = host.label;
  // Forgotten before it is reported, so the report sees it gone.
  { auto forgotten = core.windows.extract(label); }
  if (core.events != nullptr) core.events->on_window_destroyed(label);
}

void on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  if (host.core.events != nullptr)
    host.core.events->on_focus_changed(host.label, gtk_window_is_active(host.gtk_window()));
}

// Returning FALSE lets GTK's own handling continue; the same handler also serves
// window-state-event.
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  if (host.core.events != nullptr) host.core.events->on_window_changed(host.label);
  return FALSE;
}

// Only widgets that find_child knows are placed here; for any other widget, FALSE leaves the
// overlay's default placement. The rectangle comes from the stored placement, the current physical
// inner size, the scale, and the overlay's allocated logical size.
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  const WebviewHost* child = host.find_child(widget);
  if (child == nullptr) return FALSE;
  const LogicalRect rect =
      place_child(child->placement, inner_size(host), scale_factor(host), gtk_widget_get_allocated_width(host.overlay),
                  gtk_widget_get_allocated_height(host.overlay));
  *allocation = {rect.x, rect.y, rect.width, rect.height};
  return TRUE;
}

// Pastes into the focused widget. A web view uses WebKit's paste editing command, and another
// widget is pasted into only if its type has a "paste-clipboard" signal; otherwise nothing
// happens.
void on_paste(GSimpleAction*, GVariant*, gpointer data) {
  auto& host = *static_cast<WindowHost*>(data);
  GtkWidget* focused = gtk_window_get_focus(host.gtk_window());
  if (focused == nullptr) return;
  if (WEBKIT_IS_WEB_VIEW(focused)) {
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focused), WEBKIT_EDITING_COMMAND_PASTE);
  } else if (g_signal_lookup("paste-clipboard", G_OBJECT_TYPE(focused)) != 0) {
    g_signal_emit_by_name(focused, "paste-clipboard");
  }
}

// The action becomes reachable as "vanto-window.paste" from widgets inside the window, and the
// group keeps the action after `paste` releases its reference.
void add_window_actions(WindowHost& host) {
  host.window_actions = GObjectRef<GSimpleActionGroup>::adopt(g_simple_action_group_new());
  auto paste = GObjectRef<GSimpleAction>::adopt(g_simple_action_new("paste", nullptr));
  g_signal_connect(paste.get(), "activate", G_CALLBACK(on_paste), &host);
  g_action_map_add_action(G_ACTION_MAP(host.window_actions.get()), G_ACTION(paste.get()));
  gtk_widget_insert_action_group(host.window, "vanto-window", G_ACTION_GROUP(host.window_actions.get()));
}

// Option sizes and positions are logical and rounded. A position is used only when both x and y
// are given. A restore geometry overrides both and is divided by the current scale: a width of
// 1600 at scale 2 gives a default width of 800.
void apply_geometry(WindowHost& host, const framework::WindowOptions& options) {
  GtkWindow* window = host.gtk_window();
  int width = logical(options.width);
  int height = logical(options.height);
  std::optional<LogicalPoint> position;
  if (options.x && options.y) position = LogicalPoint{logical(*options.x), logical(*options.y)};
  if (options.restore) {
    // Saved in physical pixels of the screen it was saved on.
    const double scale = scale_factor(host);
    width = logical(options.restore->width / scale);
    height = logical(options.restore->height / scale);
    position = LogicalPoint{logical(options.restore->x / scale), logical(options.restore->y / scale)};
  }
  // Size and place first: the window manager keeps them as the geometry a
  // maximized window is restored to.
  gtk_window_set_default_size(window, width, height);
  if (position) gtk_window_move(window, position->x, position->y);
  track_normal_geometry(host, width, height, position);
  // Maximizing comes last, after the normal size and position have been set and recorded.
  if (options.maximized || (options.restore && options.restore->maximized)) gtk_window_maximize(window);
}

// configure-event and window-state-event share on_configure, so moves, resizes, and maximize or
// minimize all report on_window_changed.
void connect_window_signals(WindowHost& host) {
  g_signal_connect(host.window, "delete-event", G_CALLBACK(on_delete), &host);
  g_signal_connect(host.window, "destroy", G_CALLBACK(on_destroy), &host);
  g_signal_connect(host.window, "notify::is-active", G_CALLBACK(on_active_changed), &host);
  g_signal_connect(host.window, "configure-event", G_CALLBACK(on_configure), &host);
  g_signal_connect(host.window, "window-state-event", G_CALLBACK(on_configure), &host);
  g_signal_connect(host.overlay, "get-child-position", G_CALLBACK(on_child_position), &host);
}

}  // namespace

framework::Status create_window(Core& core, const framework::WindowOptions& options) {
  if (core.label_taken(options.label)) {
    return support::fail("a window or web view with the label `" + options.label + "` already exists");
  }
  // Signal handlers receive &host. That address stays valid after the move into core.windows,
  // because only the unique_ptr moves.
  auto owned = std::make_unique<WindowHost>(core, options.label);
  WindowHost& host = *owned;
  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = host.gtk_window();
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_focus_on_map(window, options.focus);
  // A window without icon bytes of its own falls back to the core default; empty or undecodable
  // bytes leave GTK's default icon.
  const std::string& icon = options.icon_png.empty() ? core.default_icon_png : options.icon_png;
  if (GdkPixbuf* pixbuf = core.icons.pixbuf(icon)) gtk_window_set_icon(window, pixbuf);
  apply_geometry(host, options);

  host.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  host.overlay = gtk_overlay_new();
  // The overlay is packed at the end so the start of the box stays free for a menu bar.
  gtk_box_pack_end(GTK_BOX(host.box), host.overlay, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(host.window), host.box);
  host.own = make_webview(core, options.label, options.init_scripts);
  gtk_container_add(GTK_CONTAINER(host.overlay), host.own->widget());
  add_window_actions(host);
  connect_window_signals(host);

  // The host is stored before showing and loading, so lookups by label made while those run find
  // the window.
  core.windows.emplace(options.label, std::move(owned));
  gtk_widget_show_all(host.box);
  // The own web view takes focus before the window is shown, so focus-on-map, if requested, lands
  // on the page.
  gtk_widget_grab_focus(host.own->widget());
  if (options.visible) gtk_widget_show(host.window);
  load_first_page(*host.own, options.url);
  return support::ok();
}

framework::PhysicalSize inner_size(const WindowHost& window) {
  int width = gtk_widget_get_allocated_width(window.box);
  int height = gtk_widget_get_allocated_height(window.box);
  // Before realization, or while the allocation is still 1×1, the box size is not meaningful, so
  // the window's size is used instead. For example, an unrealized 800×600 window at scale 2 gives
  // 1600×1200. Negative sizes become 0.
  if (!gtk_widget_get_realized(window.box) || width <= 1 || height <= 1) {
    gtk_window_get_size(window.gtk_window(), &width, &height);
  }
  const double scale = scale_factor(window);
  return {static_cast<std::uint32_t>(std::lround(std::max(width, 0) * scale)),
          static_cast<std::uint32_t>(std::lround(std::max(height, 0) * scale))};
}

// GTK gives an integer scale factor, so the result is only ever a whole number.
double scale_factor(const WindowHost& window) { return gtk_widget_get_scale_factor(window.window); }

}  // namespace platform::gtk
