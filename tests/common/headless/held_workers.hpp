#pragma once

// Keeps every worker of a runtime busy until released, so that no task can
// run meanwhile: what still happens then needs no worker.
//
//   HeldWorkers held(app.runtime());
//   ASSERT_TRUE(held.wait_until_all_held());
//   ... only the UI thread and the blocking pool can act here ...
//   held.release();

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "support/tasks/runtime.hpp"

namespace test_support {

class HeldWorkers {
 public:
  explicit HeldWorkers(support::tasks::Runtime& runtime) : state_(std::make_shared<State>()) {
    state_->count = runtime.workers().size();
    auto released = state_->released.get_future().share();
    for (std::size_t i = 0; i < state_->count; ++i) {
      runtime.workers().post([state = state_, released] {
        {
          std::lock_guard lock(state->mutex);
          state->threads.insert(std::this_thread::get_id());
        }
        state->changed.notify_all();
        released.wait();
      });
    }
  }
  ~HeldWorkers() { release(); }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  // False when not every worker took up its job within the limit: one of
  // them is busy with something else.
  bool wait_until_all_held(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [this] { return state_->threads.size() == state_->count; });
  }

  void release() {
    std::lock_guard lock(state_->mutex);
    if (state_->is_released) return;
    state_->is_released = true;
    state_->released.set_value();
  }

  bool is_worker(std::thread::id thread) const {
    std::lock_guard lock(state_->mutex);
    return state_->threads.contains(thread);
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
    std::set<std::thread::id> threads;
    std::promise<void> released;
    bool is_released = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace test_support
