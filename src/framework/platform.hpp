#pragma once

// The seam between the framework and a windowing toolkit. One implementation
// drives GTK and WebKitGTK; another keeps windows as records in memory for
// tests. Every operation except wake() is called on the UI thread, the thread
// that runs run(). Windows and web views are named by their labels; a
// window's own web view bears the window's label.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/dialogs/dialog_options.hpp"
#include "framework/geometry.hpp"
#include "framework/invocation.hpp"
#include "framework/labels.hpp"
#include "framework/menu/bar_model.hpp"
#include "framework/result.hpp"
#include "framework/scheme.hpp"

namespace framework {

// A window to create, with everything the framework resolved for it.
struct WindowOptions {
  Label label;
  std::string url;  // absolute address of its web view's first page
  std::string title;
  double width = 800;  // logical units
  double height = 600;
  std::optional<double> x;
  std::optional<double> y;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool resizable = true;
  std::vector<std::string> init_scripts;  // main frame, document start, in order
  std::string icon_png;                   // empty: the toolkit's default
  std::optional<WindowGeometry> restore;  // saved geometry to apply
};

// A child web view to add inside an existing window.
struct ChildWebviewOptions {
  Label label;
  std::string url;
  PhysicalPosition position;
  PhysicalSize size;
  bool auto_resize = false;  // keeps its share of the window when the window resizes
  std::vector<std::string> init_scripts;
};

// What the platform tells the framework. Called on the UI thread.
class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  // The loop runs; called once, first.
  virtual void on_ready() = 0;
  // Work was posted for the UI thread (see Platform::wake).
  virtual void on_wake() = 0;
  // The user asked to close the window; true keeps it open.
  virtual bool on_close_requested(const Label& window) = 0;
  virtual void on_window_destroyed(const Label& window) = 0;
  virtual void on_focus_changed(const Label& window, bool focused) = 0;
  // Moved, resized and the like.
  virtual void on_window_changed(const Label& window) = 0;
  // Asked before every navigation of a web view, the first load included;
  // false cancels it.
  virtual bool on_navigation(const Label& webview, const std::string& url) = 0;
  // The web view's main frame finished loading a page: `succeeded` when the
  // page came with a success status (2xx) and its load did not fail; false
  // for an error status (a custom scheme's 503 is a loaded page, not a failed
  // load) or a failed load. Also false when the page is gone: the web
  // engine's process behind it ended, and until a new load finishes the web
  // view shows nothing.
  virtual void on_page_loaded(const Label& webview, bool succeeded) = 0;
  virtual void on_scheme_request(const std::string& scheme, const Label& webview, SchemeRequest request,
                                 SchemeResponder responder) = 0;
  // A page invoked a command; `page_url` is the address of its main frame.
  virtual void on_invoke(const Label& webview, const std::string& page_url, std::string name, Payload payload,
                         InvokeResponder responder) = 0;
  virtual void on_menu_item(const std::string& item_id) = 0;
  // The system asks the program to end (on Linux SIGTERM, SIGINT or SIGHUP:
  // a logout, a kill, Ctrl+C in a terminal).
  virtual void on_termination_requested() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Called before run(). Schemes must be known before any web view exists.
  virtual Status register_scheme(const std::string& scheme) = 0;
  // The absolute address of an embedded page for this platform's asset
  // scheme, e.g. "app://localhost/index.html".
  virtual std::string app_page_url(const std::string& path) const = 0;
  // Forms of address under which a registered scheme's pages live here.
  virtual std::string scheme_root_url(const std::string& scheme) const = 0;

  // Runs the loop on the calling thread until quit(); calls events.on_ready() first.
  virtual void run(PlatformEvents& events) = 0;
  virtual void quit() = 0;
  // Thread-safe: makes the UI thread call PlatformEvents::on_wake soon.
  virtual void wake() = 0;

  // Windows
  virtual Status create_window(const WindowOptions& options) = 0;
  virtual Status close_window(const Label& window) = 0;  // as if the user asked; may be refused
  virtual Status destroy_window(const Label& window) = 0;
  virtual Status set_title(const Label& window, const std::string& title) = 0;
  virtual Result<std::string> title(const Label& window) = 0;
  virtual Status maximize(const Label& window) = 0;
  virtual Status unminimize(const Label& window) = 0;
  virtual Result<bool> is_maximized(const Label& window) = 0;
  virtual Status focus_window(const Label& window) = 0;
  virtual Result<bool> is_focused(const Label& window) = 0;
  virtual Result<PhysicalSize> inner_size(const Label& window) = 0;
  virtual Result<double> scale_factor(const Label& window) = 0;
  // The size and position the window has in its normal state: while it is
  // maximized, those it returns to, so that saving them keeps them.
  virtual Result<WindowGeometry> geometry(const Label& window) = 0;

  // Web views
  virtual Status add_child_webview(const Label& window, const ChildWebviewOptions& options) = 0;
  virtual Status show_webview(const Label& webview) = 0;
  virtual Status hide_webview(const Label& webview) = 0;
  virtual Status focus_webview(const Label& webview) = 0;
  virtual Status close_webview(const Label& webview) = 0;
  virtual Status evaluate_script(const Label& webview, const std::string& script) = 0;
  virtual Result<std::string> webview_url(const Label& webview) = 0;

  // Menus: the bar a window shows (none removes it), and state changes of
  // items of a bar that windows show.
  virtual Status show_menu_bar(const Label& window, const menu::BarModel* bar) = 0;
  virtual void menu_item_changed(const menu::BarModel& bar, const std::string& item_id) = 0;

  // Dialogs: shown on the UI thread; `done` is called there once with the answer.
  virtual void show_message_dialog(const dialogs::MessageDialogOptions& options,
                                   std::function<void(dialogs::MessageAnswer)> done) = 0;
  virtual void show_file_dialog(const dialogs::FileDialogOptions& options,
                                std::function<void(dialogs::FileAnswer)> done) = 0;
};

}  // namespace framework
