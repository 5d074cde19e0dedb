#pragma once

// The stops that nobody awaits: a destroyed window's session is taken out of
// LocalSessionMap and then stopped on the blocking pool
// (session_shutdown_blocking), its workspace folder removed last. The
// program's exit waits for them (wait_for_detached_stops): once its run is
// over the process ends at once (_exit), which would otherwise cut a stop
// between its runtime's wait and the removal of the folder, and leave the
// folder behind. Each stop is bounded (the 5-second wait, then the removal),
// so the exit's wait is too.
//
// Shared state beside the map. A stop counts from the moment its session
// leaves the map, under the map's lock, until the session has been dropped:
// an exit that takes the map after the removal sees the stop under way, one
// that takes it before finds the session still in the map and stops it
// itself.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "framework/app.hpp"

namespace project_sessions {

class DetachedStops : public std::enable_shared_from_this<DetachedStops> {
 public:
  // One stop under way, for as long as it lives.
  class Stop {
   public:
    Stop(Stop&&) = default;
    Stop& operator=(Stop&&) = delete;
    Stop(const Stop&) = delete;
    Stop& operator=(const Stop&) = delete;
    ~Stop();

   private:
    friend class DetachedStops;
    explicit Stop(std::shared_ptr<DetachedStops> stops) : stops_(std::move(stops)) {}

    std::shared_ptr<DetachedStops> stops_;
  };

  // Counts a stop as under way. Any thread.
  [[nodiscard]] Stop begin();
  // Whether none is under way, waiting up to `limit` for it. Any thread.
  bool none_within(std::chrono::milliseconds limit);

 private:
  void end();

  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t under_way_ = 0;
};

// At the program's exit, on the UI thread: returns once no detached stop is
// under way, running the UI work that other threads queue meanwhile.
// Nothing to wait for without the shared state. BLOCKING.
void wait_for_detached_stops(const framework::App& app);

}  // namespace project_sessions
