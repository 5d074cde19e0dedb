#pragma once

// The state of the GTK platform that its signal handlers reach. Internal;
// UI thread only, apart from Waker::wake.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/platform.hpp"
#include "platform/gtk/hosts.hpp"
#include "platform/gtk/menu_bars.hpp"
#include "platform/gtk/waker.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window_icon.hpp"

namespace platform::gtk {

struct Core {
  Core(const std::optional<std::filesystem::path>& data_dir, std::string default_icon_png);
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Set while run() runs; handlers that find none report nothing.
  framework::PlatformEvents* events = nullptr;
  WebContext web;
  MenuBars bars;
  Waker waker;
  IconCache icons;
  std::string default_icon_png;
  std::map<framework::Label, std::unique_ptr<WindowHost>> windows;

  framework::Result<WindowHost*> window(const framework::Label& label) const;
  // A window's own web view or a child web view.
  framework::Result<WebviewHost*> webview(const framework::Label& label) const;
  // The window that holds the web view (or is the window) of that label.
  WindowHost* window_holding(const framework::Label& label) const;
  bool label_taken(const framework::Label& label) const;
};

}  // namespace platform::gtk
