/*
 * Reads and changes top-level windows on a named X display with Xlib, opening a fresh connection
 * per call that DisplayHandle closes on every return. Window ids arrive as the decimal text
 * xdotool prints and are parsed strictly. x_window_facts reads the client area's size and root
 * position, the screen size and the maximized flags of _NET_WM_STATE. request_maximized and
 * request_close build EWMH client messages through send_window_manager_message, which posts them
 * to the root window for the window manager to act on later.
 */
#include "x_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's macro would turn support::Status into support::int.
#undef Status

#include <charconv>
#include <functional>
#include <memory>

namespace e2e {

namespace {

// Lets unique_ptr call XCloseDisplay, so the connection closes on each early return of the TRY
// macros.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

support::Result<DisplayHandle> open_display(const std::string& name) {
  DisplayHandle display(XOpenDisplay(name.c_str()));
  if (!display) return support::fail("cannot open display " + name);
  return display;
}

// The whole text must be digits: "123" passes, while "123\n", " 123", "0" and "" fail.
support::Result<::Window> parse_window_id(const std::string& text) {
  unsigned long id = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, id);
  if (error != std::errc() || rest != end || id == 0) return support::fail("not a window id: " + text);
  return static_cast<::Window>(id);
}

bool has_maximized_state(Display* display, ::Window window) {
  // False creates the atoms when absent, so the comparisons below work even before any window uses
  // them.
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Reads up to 64 longs from offset 0 without deleting the property; a window without it gets
  // type None and counts as not maximized.
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data) !=
      Success) {
    return false;
  }
  bool seen_vertical = false;
  bool seen_horizontal = false;
  if (data != nullptr && type == XA_ATOM && format == 32) {
    // Format-32 properties arrive as an array of long, whatever the width of Atom.
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      seen_vertical = seen_vertical || static_cast<Atom>(atoms[i]) == vertical;
      seen_horizontal = seen_horizontal || static_cast<Atom>(atoms[i]) == horizontal;
    }
  }
  // data is freed whenever it was set, whatever its type or format.
  if (data != nullptr) XFree(data);
  return seen_vertical && seen_horizontal;
}

// A request to the window manager about one window, as a pager sends it
// (the source indication the EWMH names for one), posted to the root window.
constexpr long from_a_pager = 2;

support::Status send_window_manager_message(const std::string& display_name, const std::string& window_id,
                                            const char* message_type, const char* failure,
                                            const std::function<void(Display*, XClientMessageEvent&)>& fill) {
  TRY_ASSIGN(auto display, open_display(display_name));
  TRY_ASSIGN(::Window window, parse_window_id(window_id));
  // Zeroed, so data.l slots that fill leaves alone are 0.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.get(), message_type, False);
  // Format 32 makes data.l five longs, which fill sets as the request's arguments.
  event.xclient.format = 32;
  fill(display.get(), event.xclient);
  const ::Window root = XDefaultRootWindow(display.get());
  // The substructure masks on the root reach the window manager, which listens there; a zero
  // return means only that the event could not be sent.
  if (XSendEvent(display.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) == 0) {
    return support::fail(failure);
  }
  // Sends the buffered request to the server before the handle closes the connection.
  XFlush(display.get());
  return support::ok();
}

}  // namespace

support::Result<XWindowFacts> x_window_facts(const std::string& display_name, const std::string& window_id) {
  TRY_ASSIGN(auto display, open_display(display_name));
  TRY_ASSIGN(::Window window, parse_window_id(window_id));
  XWindowAttributes attributes;
  // Zero means the window does not exist or cannot be read.
  if (XGetWindowAttributes(display.get(), window, &attributes) == 0) {
    return support::fail("no window " + window_id);
  }
  int root_x = 0;
  int root_y = 0;
  ::Window child = None;
  // Translating the window's own origin to root coordinates gives where its client area sits
  // inside any frame the window manager added.
  XTranslateCoordinates(display.get(), window, attributes.root, 0, 0, &root_x, &root_y, &child);
  const int screen = XDefaultScreen(display.get());
  return XWindowFacts{.x = root_x,
                      .y = root_y,
                      .width = attributes.width,
                      .height = attributes.height,
                      .maximized = has_maximized_state(display.get(), window),
                      .screen_width = XDisplayWidth(display.get(), screen),
                      .screen_height = XDisplayHeight(display.get(), screen)};
}

support::Status request_maximized(const std::string& display_name, const std::string& window_id, bool maximized) {
  // _NET_WM_STATE actions: 0 removes and 1 adds the named states.
  constexpr long remove = 0;
  constexpr long add = 1;
  return send_window_manager_message(
      display_name, window_id, "_NET_WM_STATE", "the maximize request could not be sent",
      [maximized](Display* display, XClientMessageEvent& message) {
        message.data.l[0] = maximized ? add : remove;
        // Both axes go in one message, slots 1 and 2; slot 3 holds the source indication.
        message.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        message.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        message.data.l[3] = from_a_pager;
      });
}

support::Status request_close(const std::string& display_name, const std::string& window_id) {
  return send_window_manager_message(display_name, window_id, "_NET_CLOSE_WINDOW",
                                     "the close request could not be sent", [](Display*, XClientMessageEvent& message) {
                                       // Slot 0 is the request's timestamp, here CurrentTime; slot
                                       // 1 is the source indication.
                                       message.data.l[0] = CurrentTime;
                                       message.data.l[1] = from_a_pager;
                                     });
}

}  // namespace e2e
