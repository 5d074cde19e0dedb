/*
 * Reduces a live RunEvent to a plain value. of copies only the fields that belong to the event's
 * kind and leaves the rest at their defaults. The other factories build the expected values the
 * same way, so the defaulted equality compares exactly what a test states. operator<< prints those
 * same fields, which makes failure messages readable.
 */
#include "common/headless/seen_event.hpp"

#include <utility>

namespace test_support {

using framework::RunEvent;
using framework::WindowEventKind;

SeenEvent SeenEvent::of(const RunEvent& event) {
  SeenEvent seen;
  seen.kind = event.kind();
  // Label and window kind come only from window events; every other event keeps the empty label
  // and other, as the expectation factories leave them.
  if (event.kind() == RunEvent::Kind::window_event) {
    seen.label = event.label();
    seen.window_kind = event.window_kind();
    // Only focus events carry gained_focus; other window events keep false, matching what window()
    // builds.
    if (event.window_kind() == WindowEventKind::focused) seen.gained_focus = event.gained_focus();
  }
  // An exit request without a code stays nullopt, which equals exit_requested()'s default; exit
  // events never carry a code here.
  if (event.kind() == RunEvent::Kind::exit_requested) seen.exit_code = event.exit_code();
  return seen;
}

SeenEvent SeenEvent::ready() {
  SeenEvent seen;
  seen.kind = RunEvent::Kind::ready;
  return seen;
}

SeenEvent SeenEvent::exit_requested(std::optional<int> code) {
  SeenEvent seen;
  seen.kind = RunEvent::Kind::exit_requested;
  seen.exit_code = code;
  return seen;
}

SeenEvent SeenEvent::exit() {
  SeenEvent seen;
  seen.kind = RunEvent::Kind::exit;
  return seen;
}

SeenEvent SeenEvent::window(framework::Label label, WindowEventKind kind) {
  SeenEvent seen;
  seen.kind = RunEvent::Kind::window_event;
  seen.label = std::move(label);
  seen.window_kind = kind;
  return seen;
}

SeenEvent SeenEvent::focus(framework::Label label, bool gained) {
  SeenEvent seen = window(std::move(label), WindowEventKind::focused);
  seen.gained_focus = gained;
  return seen;
}

namespace {

const char* kind_name(RunEvent::Kind kind) {
  switch (kind) {
    case RunEvent::Kind::ready:
      return "ready";
    case RunEvent::Kind::exit_requested:
      return "exit_requested";
    case RunEvent::Kind::exit:
      return "exit";
    case RunEvent::Kind::window_event:
      return "window";
    case RunEvent::Kind::other:
      return "other";
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return "?";
}

const char* window_kind_name(WindowEventKind kind) {
  switch (kind) {
    case WindowEventKind::close_requested:
      return "close_requested";
    case WindowEventKind::destroyed:
      return "destroyed";
    case WindowEventKind::focused:
      return "focused";
    case WindowEventKind::other:
      return "other";
  }
  return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SeenEvent& event) {
  out << kind_name(event.kind);
  if (event.kind == RunEvent::Kind::window_event) {
    out << "(" << event.label << ", " << window_kind_name(event.window_kind);
    // Example: focus("main", false) prints "window(main, focused, lost)".
    if (event.window_kind == WindowEventKind::focused) out << (event.gained_focus ? ", gained" : ", lost");
    out << ")";
  }
  // Example: exit_requested(0) prints "exit_requested(code 0)".
  if (event.exit_code) out << "(code " << *event.exit_code << ")";
  return out;
}

}  // namespace test_support
