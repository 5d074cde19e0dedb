#pragma once

// The windows and web views of the headless platform as plain records, with
// the rules that tie them together: unique labels, a window's own web view,
// one focused window, children that follow their window's size. Not
// thread-safe: the platform guards it.

#include <map>
#include <optional>
#include <vector>

#include "framework/platform.hpp"
#include "platform/headless/records.hpp"

namespace platform::headless {

inline constexpr const char* blank_url = "about:blank";

// Who lost and who gained focus in one change; both empty when nothing changed.
struct FocusChange {
  std::optional<framework::Label> lost;
  std::optional<framework::Label> gained;
};

class WindowTable {
 public:
  void set_default_scale_factor(double factor) { default_scale_factor_ = factor; }

  // Adds the window and its own web view, whose address stays blank until
  // its first load is allowed.
  framework::Status add_window(const framework::WindowOptions& options);
  framework::Status add_child(const framework::Label& window, const framework::ChildWebviewOptions& options);
  // Removes the window with its web views; false when there was none.
  bool remove_window(const framework::Label& window);
  framework::Status remove_child(const framework::Label& webview);

  framework::Result<WindowRecord*> window(const framework::Label& label);
  // Ok, or the not-found error of window() and webview().
  framework::Status require_window(const framework::Label& label) const;
  framework::Status require_webview(const framework::Label& label) const;
  framework::Result<WebviewRecord*> webview(const framework::Label& label);
  std::vector<framework::Label> window_labels() const;
  std::vector<framework::Label> webview_labels() const;

  // Focuses the window, or none.
  FocusChange focus(const std::optional<framework::Label>& window);
  std::optional<framework::Label> focused() const { return focused_; }

  // Sets the logical size; children that resize with the window keep their
  // share of its inner size.
  void resize(WindowRecord& window, double width, double height);
  // Changes the scale factor; the logical size stays, the physical follows.
  void rescale(WindowRecord& window, double factor);

  static framework::PhysicalSize inner_size(const WindowRecord& window);
  static framework::WindowGeometry geometry(const WindowRecord& window);

 private:
  bool label_taken(const framework::Label& label) const;
  void scale_children(const framework::Label& window, framework::PhysicalSize before, framework::PhysicalSize after);

  double default_scale_factor_ = 1.0;
  std::map<framework::Label, WindowRecord> windows_;
  std::map<framework::Label, WebviewRecord> webviews_;
  std::optional<framework::Label> focused_;
};

}  // namespace platform::headless
