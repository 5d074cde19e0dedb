#pragma once

// What the event loop reports to the facilities and then to the application.

#include <optional>
#include <string>

#include "framework/labels.hpp"

namespace framework {

enum class WindowEventKind { close_requested, destroyed, focused, other };

class RunEvent {
 public:
  enum class Kind { ready, exit_requested, exit, window_event, other };

  static RunEvent ready() { return RunEvent(Kind::ready); }
  static RunEvent exit_requested(std::optional<int> code) {
    RunEvent event(Kind::exit_requested);
    event.exit_code_ = code;
    return event;
  }
  static RunEvent exit() { return RunEvent(Kind::exit); }
  static RunEvent window(Label label, WindowEventKind kind, bool focused = false) {
    RunEvent event(Kind::window_event);
    event.label_ = std::move(label);
    event.window_kind_ = kind;
    event.focused_ = focused;
    return event;
  }

  Kind kind() const { return kind_; }
  const Label& label() const { return label_; }  // window events
  WindowEventKind window_kind() const { return window_kind_; }
  bool gained_focus() const { return focused_; }  // focus events: gained, or lost
  std::optional<int> exit_code() const { return exit_code_; }

  // On a close request: the window stays open.
  void prevent_close() { prevented_ = true; }
  // On an exit request that the last window's closing caused: the loop goes on.
  void prevent_exit() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  explicit RunEvent(Kind kind) : kind_(kind) {}

  Kind kind_;
  Label label_;
  WindowEventKind window_kind_ = WindowEventKind::other;
  bool focused_ = false;
  std::optional<int> exit_code_;
  bool prevented_ = false;
};

}  // namespace framework
