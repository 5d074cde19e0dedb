#include "framework/request_abandonment.hpp"

#include <utility>

namespace framework {

void RequestAbandonment::when_abandoned(std::function<void()> stop) {
  {
    const std::scoped_lock lock(mutex_);
    if (state_ == State::answered) return;
    if (state_ == State::waiting) {
      stop_ = std::move(stop);
      return;
    }
  }
  if (stop) stop();
}

void RequestAbandonment::abandon() {
  std::function<void()> stop;
  {
    const std::scoped_lock lock(mutex_);
    if (state_ != State::waiting) return;
    state_ = State::abandoned;
    stop = std::exchange(stop_, nullptr);
  }
  if (stop) stop();
}

void RequestAbandonment::answered() {
  std::function<void()> dropped;
  {
    const std::scoped_lock lock(mutex_);
    if (state_ == State::abandoned) return;
    state_ = State::answered;
    dropped = std::exchange(stop_, nullptr);
  }
  // `dropped` goes here, outside the lock: what it holds may take locks of its own.
}

}  // namespace framework
