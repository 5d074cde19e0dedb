#pragma once

// Wake requests from any thread, coalesced: however many arrive before the
// UI thread gets to them, its handler runs once for them.

#include <glib.h>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::gtk {

class Waker {
 public:
  Waker();
  // Thread-safe.
  void wake();
  // UI thread. None: wakes are swallowed (before and after the loop).
  void set_handler(std::function<void()> handler);

 private:
  struct State {
    std::atomic<bool> pending{false};
    std::function<void()> handler;  // UI thread only
  };
  static gboolean run(gpointer state);

  // Shared with the queued callback, which may run after this object is gone.
  std::shared_ptr<State> state_;
};

}  // namespace platform::gtk
