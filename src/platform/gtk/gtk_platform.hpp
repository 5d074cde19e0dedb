#pragma once

// framework::Platform on GTK 3 and WebKitGTK 4.1.
//
// The loop is gtk_main on the thread that runs run(), the UI thread; every
// operation is called there (wake() from anywhere). Windows are GtkWindows
// holding a menu bar (when shown) above a GtkOverlay: the window's own
// WebKitWebView is the overlay's main child, child web views float over it
// at their given place (see child_layout.hpp). All web views share one
// WebKitWebContext: one data folder, one set of custom schemes.
//
// Pages talk to the framework through window.__vantoIpc (page_scripts.hpp,
// ipc_message.hpp); custom scheme requests reach PlatformEvents with their
// body bytes (request_body.hpp explains the one kind of body that cannot be
// read); navigation filters see every navigation (navigation_policy.hpp).
// evaluate_script is fire-and-forget: the script runs in the page's main
// frame and its result or error is not awaited.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "framework/platform.hpp"

namespace platform::gtk {

struct Core;

class GtkPlatform final : public framework::Platform {
 public:
  using Label = framework::Label;
  template <class T>
  using Result = framework::Result<T>;
  using Status = framework::Status;

  // GTK must be initialised on this thread (make_platform does it). Without a
  // data folder, web views keep their data in WebKit's default folders.
  GtkPlatform(const std::optional<std::filesystem::path>& data_dir, std::string default_icon_png);
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  Status register_scheme(const std::string& scheme) override;
  std::string app_page_url(const std::string& path) const override;
  std::string scheme_root_url(const std::string& scheme) const override;
  void run(framework::PlatformEvents& events) override;
  void quit() override;
  void wake() override;

  Status create_window(const framework::WindowOptions& options) override;
  Status close_window(const Label& window) override;
  Status destroy_window(const Label& window) override;
  Status set_title(const Label& window, const std::string& title) override;
  Result<std::string> title(const Label& window) override;
  Status maximize(const Label& window) override;
  Status unminimize(const Label& window) override;
  Result<bool> is_maximized(const Label& window) override;
  Status focus_window(const Label& window) override;
  Result<bool> is_focused(const Label& window) override;
  Result<framework::PhysicalSize> inner_size(const Label& window) override;
  Result<double> scale_factor(const Label& window) override;
  Result<framework::WindowGeometry> geometry(const Label& window) override;

  Status add_child_webview(const Label& window, const framework::ChildWebviewOptions& options) override;
  Status show_webview(const Label& webview) override;
  Status hide_webview(const Label& webview) override;
  Status focus_webview(const Label& webview) override;
  Status close_webview(const Label& webview) override;
  Status evaluate_script(const Label& webview, const std::string& script) override;
  Result<std::string> webview_url(const Label& webview) override;

  Status show_menu_bar(const Label& window, const framework::menu::BarModel* bar) override;
  void menu_item_changed(const framework::menu::BarModel& bar, const std::string& item_id) override;

  void show_message_dialog(const framework::dialogs::MessageDialogOptions& options,
                           std::function<void(framework::dialogs::MessageAnswer)> done) override;
  void show_file_dialog(const framework::dialogs::FileDialogOptions& options,
                        std::function<void(framework::dialogs::FileAnswer)> done) override;

 private:
  void destroy_everything();

  std::unique_ptr<Core> core_;
  std::thread::id ui_thread_;
  bool quit_requested_ = false;
};

}  // namespace platform::gtk
