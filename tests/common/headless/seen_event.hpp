#pragma once

// A run event as the application's handler saw it, comparable and printable
// so that tests can expect whole sequences.

#include <optional>
#include <ostream>

#include "framework/labels.hpp"
#include "framework/run_event.hpp"

namespace test_support {

struct SeenEvent {
  framework::RunEvent::Kind kind = framework::RunEvent::Kind::other;
  framework::Label label;  // window events
  framework::WindowEventKind window_kind = framework::WindowEventKind::other;
  bool gained_focus = false;     // focus events
  std::optional<int> exit_code;  // exit requests

  static SeenEvent of(const framework::RunEvent& event);

  static SeenEvent ready();
  static SeenEvent exit_requested(std::optional<int> code = std::nullopt);
  static SeenEvent exit();
  static SeenEvent window(framework::Label label, framework::WindowEventKind kind);
  static SeenEvent focus(framework::Label label, bool gained);

  friend bool operator==(const SeenEvent&, const SeenEvent&) = default;
};

std::ostream& operator<<(std::ostream& out, const SeenEvent& event);

}  // namespace test_support
