#pragma once

// Taking a blocking lock on the UI thread. A task may hold the lock while it
// waits for the UI thread to carry out a window operation; if the UI thread
// simply blocked on the lock, neither would move. So the UI thread tries the
// lock and, while it is taken, runs the UI work other threads have queued.

#include <chrono>
#include <thread>

#include "framework/app.hpp"
#include "support/poison_mutex.hpp"

namespace framework {

template <class T>
Result<typename support::PoisonMutex<T>::Guard> lock_serving_ui(const App& app, support::PoisonMutex<T>& mutex) {
  for (;;) {
    if (auto attempt = mutex.try_lock()) return std::move(*attempt);
    app.run_pending_ui_work();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace framework
