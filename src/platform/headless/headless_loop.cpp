#include "platform/headless/headless_loop.hpp"

#include <utility>

namespace platform::headless {

void HeadlessLoop::run(const std::function<void()>& on_start, const std::function<void()>& on_wake) {
  {
    std::lock_guard lock(mutex_);
    state_ = State::running;
    loop_thread_ = std::this_thread::get_id();
  }
  on_start();
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return quit_requested_ || !items_.empty(); });
      if (quit_requested_) break;
      item = std::move(items_.front());
      items_.pop_front();
      if (item.wake) wake_queued_ = false;
    }
    if (item.wake) {
      on_wake();
    } else {
      support::tasks::detail::run_job(item.job);
    }
  }
  std::deque<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    state_ = State::ended;
    dropped.swap(items_);
  }
  // Destroyed outside the lock: a dropped job's destructor may post again.
}

// Notified under the lock: once the work is queued the loop may end and the
// platform go away before an unlocked notify would run.
void HeadlessLoop::quit() {
  std::lock_guard lock(mutex_);
  quit_requested_ = true;
  ready_.notify_all();
}

void HeadlessLoop::wake() {
  std::lock_guard lock(mutex_);
  if (state_ == State::ended || wake_queued_) return;
  wake_queued_ = true;
  items_.push_back(Item{.wake = true, .job = {}});
  ready_.notify_all();
}

bool HeadlessLoop::post(support::tasks::Job job) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::ended) {
      items_.push_back(Item{.wake = false, .job = std::move(job)});
      ready_.notify_all();
      return true;
    }
  }
  return false;  // the refused job is destroyed on return, outside the lock
}

HeadlessLoop::State HeadlessLoop::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool HeadlessLoop::on_loop_thread() const {
  std::lock_guard lock(mutex_);
  return state_ != State::not_started && loop_thread_ == std::this_thread::get_id();
}

}  // namespace platform::headless
