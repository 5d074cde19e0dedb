/*
 * A sender and a receiver share one state guarded by a mutex. The sender stores at most one
 * message and marks the state closed. The receiver waits until it is closed or the limit passes,
 * then takes whatever message is there.
 */
#include "project_sessions/runtime/announce_channel.hpp"

#include <condition_variable>
#include <mutex>

namespace project_sessions {

namespace detail {

struct AnnounceState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<AnnounceMessage> message;
  // Set by the first send and when the sender goes: nothing more will come.
  bool closed = false;
};

}  // namespace detail

AnnounceSender& AnnounceSender::operator=(AnnounceSender&& other) noexcept {
  if (this != &other) {
    // Closes the channel this end held before taking the other's, so that receiver is woken rather
    // than left to its deadline.
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

AnnounceSender::~AnnounceSender() { close(); }

void AnnounceSender::send(AnnounceMessage message) {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->message = std::move(message);
    state_->closed = true;
  }
  // The state outlives this call: this end still holds it.
  state_->changed.notify_all();
}

void AnnounceSender::close() noexcept {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->changed.notify_all();
  // Later send and close calls then return early.
  state_.reset();
}

std::optional<AnnounceMessage> AnnounceReceiver::wait_for(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, limit, [this] { return state_->closed; });
  // exchange empties the slot, so a later wait_for returns none.
  return std::exchange(state_->message, std::nullopt);
}

std::pair<AnnounceSender, AnnounceReceiver> announce_channel() {
  auto state = std::make_shared<detail::AnnounceState>();
  return {AnnounceSender(state), AnnounceReceiver(state)};
}

}  // namespace project_sessions
