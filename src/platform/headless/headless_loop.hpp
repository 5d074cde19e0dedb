#pragma once

// The event loop of the headless platform: one queue of work for the thread
// that runs it, guarded by a mutex and a condition variable. Wake requests
// are coalesced and keep their place in the queue, so work queued after a
// wake runs after what that wake drains.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "support/tasks/executor.hpp"

namespace platform::headless {

class HeadlessLoop {
 public:
  enum class State { not_started, running, ended };

  // Runs on the calling thread: `on_start` first, then the queue, until
  // quit(). Work still queued at the end is dropped unrun. Once only.
  void run(const std::function<void()>& on_start, const std::function<void()>& on_wake);

  // From any thread.
  void quit();
  void wake();
  // Queues the job; false (and the job dropped) when the loop has ended.
  bool post(support::tasks::Job job);

  State state() const;
  // True on the thread inside run().
  bool on_loop_thread() const;

  // Runs fn on the loop thread and blocks until it has run; runs it right
  // here when called on the loop thread, before the loop starts, or once the
  // loop has ended (fn is then never run twice: a job dropped unrun falls
  // back to here).
  template <class F>
  std::invoke_result_t<F&> call(F& fn);

 private:
  struct Item {
    bool wake = false;
    support::tasks::Job job;
  };

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Item> items_;
  State state_ = State::not_started;
  bool quit_requested_ = false;
  bool wake_queued_ = false;
  std::thread::id loop_thread_;
};

template <class F>
std::invoke_result_t<F&> HeadlessLoop::call(F& fn) {
  using R = std::invoke_result_t<F&>;
  if (on_loop_thread() || state() != State::running) return fn();
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  const bool posted = post([promise, &fn] {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        promise->set_value();
      } else {
        promise->set_value(fn());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  if (posted) {
    try {
      return future.get();
    } catch (const std::future_error&) {
      // Dropped unrun when the loop ended: run it here instead.
    }
  }
  return fn();
}

}  // namespace platform::headless
