#pragma once

// What the window manager says about a top-level window, read and changed
// with Xlib on the test's display (no X tools beyond xdotool are needed).
// Windows are named by the id xdotool prints (decimal).

#include <string>

#include "support/result.hpp"

namespace e2e {

struct XWindowFacts {
  int x = 0;  // the client area's top-left corner, in root coordinates
  int y = 0;
  int width = 0;  // the client area, without the window manager's frame
  int height = 0;
  // _NET_WM_STATE holds both _NET_WM_STATE_MAXIMIZED_VERT and _HORZ.
  bool maximized = false;
  int screen_width = 0;
  int screen_height = 0;
};

support::Result<XWindowFacts> x_window_facts(const std::string& display, const std::string& window_id);

// Asks the window manager to maximize the window or to restore it, as a
// pager would (an EWMH _NET_WM_STATE request); it acts on it a little later.
support::Status request_maximized(const std::string& display, const std::string& window_id, bool maximized);

// Asks the window manager to close the window, as its close button or a
// pager would (an EWMH _NET_CLOSE_WINDOW request): the program hears a close
// request of it, which it may refuse.
support::Status request_close(const std::string& display, const std::string& window_id);

}  // namespace e2e
