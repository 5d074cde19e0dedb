#pragma once

// Carrying work to the UI thread, the thread that runs the default GLib main
// context. Answers to page requests come from worker threads; everything
// they touch of WebKit must happen on the UI thread.

#include <functional>
#include <memory>

namespace platform::gtk {

// Thread-safe. Runs `work` on the UI thread: at once when called there,
// otherwise soon through the main context. Work queued after the loop has
// ended never runs (it is released when the process ends).
void run_on_main(std::function<void()> work);

// A shared reference to a GLib object (or boxed value) whose last copy may go
// away on any thread: the release is carried to the UI thread.
template <class T>
std::shared_ptr<T> main_thread_owned(T* object, void (*release)(T*)) {
  return std::shared_ptr<T>(object, [release](T* owned) {
    if (owned != nullptr) run_on_main([owned, release] { release(owned); });
  });
}

}  // namespace platform::gtk
