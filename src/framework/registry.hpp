#pragma once

// The labels of the live windows and web views and how they hang together.
// Readable from any thread; changed on the UI thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/labels.hpp"
#include "framework/menu/bar_model.hpp"
#include "framework/result.hpp"
#include "framework/webview_config.hpp"

namespace framework {

class Registry {
 public:
  // Fails when the label is taken by a window or a web view.
  Status add_window(const Label& window);
  Status add_child_webview(const Label& window, const Label& webview, NavigationFilter filter);
  // Removes the window and every web view in it.
  void remove_window(const Label& window);
  void remove_webview(const Label& webview);

  bool has_window(const Label& window) const;
  bool has_webview(const Label& webview) const;
  std::vector<Label> windows() const;
  std::vector<Label> webviews() const;
  std::vector<Label> webviews_of(const Label& window) const;
  std::optional<Label> window_of(const Label& webview) const;
  NavigationFilter navigation_filter(const Label& webview) const;
  // How the web view's latest finished page load went; false until one has
  // finished.
  void set_page_loaded(const Label& webview, bool succeeded);
  bool page_loaded(const Label& webview) const;

  void set_window_menu(const Label& window, std::shared_ptr<menu::BarModel> bar);
  std::shared_ptr<menu::BarModel> window_menu(const Label& window) const;

 private:
  struct WebviewRecord {
    Label window;
    NavigationFilter filter;
    bool page_loaded = false;
  };
  struct WindowRecord {
    std::shared_ptr<menu::BarModel> menu;
  };

  bool label_taken(const Label& label) const;

  mutable std::mutex mutex_;
  std::map<Label, WindowRecord> windows_;
  std::map<Label, WebviewRecord> webviews_;
};

}  // namespace framework
