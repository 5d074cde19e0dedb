#pragma once

// What the GTK platform keeps of each window and web view. Internal to the
// platform; UI thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/labels.hpp"
#include "framework/menu/bar_model.hpp"
#include "platform/gtk/child_layout.hpp"
#include "platform/gtk/gobject_ref.hpp"

namespace platform::gtk {

struct Core;
class RealizedBar;

// One web view. Its signal handlers point at it, so it disconnects them when
// it goes, even if WebKit keeps the objects a little longer.
struct WebviewHost {
  WebviewHost(Core& core, framework::Label label);
  WebviewHost(const WebviewHost&) = delete;
  WebviewHost& operator=(const WebviewHost&) = delete;
  ~WebviewHost();

  GtkWidget* widget() const { return GTK_WIDGET(view.get()); }

  Core& core;
  framework::Label label;
  GObjectRef<WebKitWebView> view;
  GObjectRef<WebKitUserContentManager> content;
  std::string ipc_key;  // known only to the main frame's transport script
  bool child = false;
  ChildPlacement placement;  // children only
  int crash_reloads = 0;     // reloads after its web process ended
};

// The menu bar a window shows, with the window's own accelerators.
struct WindowMenu {
  const framework::menu::BarModel* source = nullptr;
  std::shared_ptr<RealizedBar> bar;
  GtkWidget* widget = nullptr;  // owned by the window's box
  GObjectRef<GtkAccelGroup> accelerators;
};

struct LogicalPoint {
  int x = 0;
  int y = 0;
};

// Where a window goes back to when it is no longer maximized, full screen or
// tiled (normal_geometry.hpp), in logical pixels as gtk_window_resize and
// gtk_window_move take them.
struct NormalGeometry {
  int width = 0;
  int height = 0;
  std::optional<LogicalPoint> position;  // none until known
};

// One window: a vertical box holding the menu bar (when there is one) and an
// overlay whose main child is the window's own web view; child web views are
// the overlay's overlays.
struct WindowHost {
  WindowHost(Core& core, framework::Label label);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost();

  GtkWindow* gtk_window() const { return GTK_WINDOW(window); }
  WebviewHost* find_child(const framework::Label& label) const;
  WebviewHost* find_child(GtkWidget* widget) const;

  Core& core;
  framework::Label label;
  GtkWidget* window = nullptr;  // a toplevel: GTK owns it until it is destroyed
  GtkWidget* box = nullptr;
  GtkWidget* overlay = nullptr;
  std::unique_ptr<WebviewHost> own;
  std::vector<std::unique_ptr<WebviewHost>> children;  // bottom to top
  std::unique_ptr<WindowMenu> menu;
  GObjectRef<GSimpleActionGroup> window_actions;  // "vanto-window": paste into this window
  NormalGeometry normal;
  guint normal_update = 0;  // the idle source about to take a new normal geometry; 0: none
};

}  // namespace platform::gtk
