/*
 * Answers label lookups by walking the window map. A label names either a window or a web view,
 * which is a window's own view or one of its child views.
 */
#include "platform/gtk/core.hpp"

#include "platform/gtk/scheme_requests.hpp"

namespace platform::gtk {

using framework::Label;
using framework::Result;

Core::Core(const std::optional<std::filesystem::path>& data_dir, std::string default_icon)
    : web(data_dir, [this](WebKitURISchemeRequest* request) { route_scheme_request(*this, request); }),
      default_icon_png(std::move(default_icon)) {}

Result<WindowHost*> Core::window(const Label& label) const {
  auto found = windows.find(label);
  if (found == windows.end()) return support::fail("window not found: " + label);
  return found->second.get();
}

// A window's own label yields its own web view. Otherwise windows are searched in label order and
// each window's children are checked; the first match wins.
Result<WebviewHost*> Core::webview(const Label& label) const {
  for (const auto& [window_label, host] : windows) {
    if (window_label == label) return host->own.get();
    if (auto* child = host->find_child(label)) return child;
  }
  return support::fail("webview not found: " + label);
}

WindowHost* Core::window_holding(const Label& label) const {
  for (const auto& [window_label, host] : windows) {
    if (window_label == label || host->find_child(label) != nullptr) return host.get();
  }
  return nullptr;
}

// A label is taken when it names any window or any web view, so windows and web views share one
// set of labels.
bool Core::label_taken(const Label& label) const { return window_holding(label) != nullptr; }

}  // namespace platform::gtk
