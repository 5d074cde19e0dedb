#include "project_sessions/detached_stops.hpp"

namespace project_sessions {

DetachedStops::Stop::~Stop() {
  if (stops_) stops_->end();
}

DetachedStops::Stop DetachedStops::begin() {
  const std::lock_guard lock(mutex_);
  ++under_way_;
  return Stop(shared_from_this());
}

void DetachedStops::end() {
  const std::lock_guard lock(mutex_);
  if (--under_way_ == 0) ended_.notify_all();
}

bool DetachedStops::none_within(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, limit, [this] { return under_way_ == 0; });
}

void wait_for_detached_stops(const framework::App& app) {
  const auto stops = app.state<DetachedStops>();
  if (!stops) return;
  // A stop takes no UI work; what others queue meanwhile is served all the same.
  while (!stops->none_within(std::chrono::milliseconds(1))) app.run_pending_ui_work();
}

}  // namespace project_sessions
