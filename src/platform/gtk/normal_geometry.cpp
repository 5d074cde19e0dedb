#include "platform/gtk/normal_geometry.hpp"

#include <cmath>

#include "platform/gtk/windows.hpp"

namespace platform::gtk {

namespace {

constexpr GdkWindowState imposed_states =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED);

// GDK's state is current inside every handler of the state change, where
// gtk_window_is_maximized may not be yet. A window not yet realized has
// none: a maximize asked for before it is shown is applied when it is.
GdkWindowState state_of(const WindowHost& window) {
  GdkWindow* gdk = gtk_widget_get_window(window.window);
  return gdk != nullptr ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

std::int32_t physical(int logical, double scale) { return static_cast<std::int32_t>(std::lround(logical * scale)); }

// Window managers report a maximize (or restore) as a resize followed by the
// state change, or the other way round, often in one burst. So a new
// geometry is judged once the burst has been handled, in the state the
// window ended up in: an idle callback runs after pending events.
gboolean take_normal_geometry(gpointer data) {
  auto& window = *static_cast<WindowHost*>(data);
  window.normal_update = 0;
  if (!away_from_normal(window)) {
    gtk_window_get_size(window.gtk_window(), &window.normal.width, &window.normal.height);
    LogicalPoint position;
    gtk_window_get_position(window.gtk_window(), &position.x, &position.y);
    window.normal.position = position;
  }
  return G_SOURCE_REMOVE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<WindowHost*>(data);
  if (window.normal_update == 0) {
    window.normal_update = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, take_normal_geometry, &window, nullptr);
  }
  return FALSE;
}

}  // namespace

void track_normal_geometry(WindowHost& window, int width, int height, std::optional<LogicalPoint> position) {
  window.normal = {.width = width, .height = height, .position = position};
  g_signal_connect(window.window, "configure-event", G_CALLBACK(on_configure), &window);
}

bool away_from_normal(const WindowHost& window) { return (state_of(window) & imposed_states) != 0; }

framework::WindowGeometry saved_geometry(const WindowHost& window) {
  const double scale = scale_factor(window);
  LogicalPoint position;
  gtk_window_get_position(window.gtk_window(), &position.x, &position.y);
  framework::PhysicalSize size = inner_size(window);
  const bool maximized = (state_of(window) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (away_from_normal(window)) {
    size = {static_cast<std::uint32_t>(physical(window.normal.width, scale)),
            static_cast<std::uint32_t>(physical(window.normal.height, scale))};
    position = window.normal.position.value_or(position);
  }
  return {.x = physical(position.x, scale),
          .y = physical(position.y, scale),
          .width = size.width,
          .height = size.height,
          .maximized = maximized};
}

}  // namespace platform::gtk
