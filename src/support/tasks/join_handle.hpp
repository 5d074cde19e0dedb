#pragma once

// The far end of a spawned task: its result, once it has one.

#include <condition_variable>
#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "support/result.hpp"
#include "support/tasks/executor.hpp"
#include "support/tasks/resume.hpp"

namespace support::tasks {

namespace detail {

template <class T>
class JoinState {
 public:
  void complete(Result<T> result) {
    std::coroutine_handle<> waiter;
    Executor* waiter_executor = nullptr;
    {
      std::lock_guard lock(mutex_);
      result_.emplace(std::move(result));
      waiter = std::exchange(waiter_, nullptr);
      waiter_executor = waiter_executor_;
    }
    finished_.notify_all();
    if (waiter) resume_on(waiter_executor, waiter);
  }

  bool is_complete() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }

  // False when the result is already there and the caller need not suspend.
  bool wait_with(std::coroutine_handle<> waiter, Executor* executor) {
    std::lock_guard lock(mutex_);
    if (result_) return false;
    waiter_ = waiter;
    waiter_executor_ = executor;
    return true;
  }

  Result<T> take_blocking() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return result_.has_value(); });
    return std::move(*result_);
  }

  Result<T> take() {
    std::lock_guard lock(mutex_);
    return std::move(*result_);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<Result<T>> result_;
  std::coroutine_handle<> waiter_;
  Executor* waiter_executor_ = nullptr;
};

}  // namespace detail

// Dropping a handle detaches the task: it runs on and its result is lost.
// A failed task (one that threw) gives its failure text as the error.
template <class T>
class [[nodiscard]] JoinHandle {
 public:
  explicit JoinHandle(std::shared_ptr<detail::JoinState<T>> state) : state_(std::move(state)) {}

  bool is_finished() const { return state_->is_complete(); }

  // Blocks the calling thread until the task has finished. Not for use on
  // a worker: waiting there holds the worker the task may need.
  Result<T> wait() && { return state_->take_blocking(); }

  // co_await handle: suspends the awaiting task until this one finishes.
  auto operator co_await() && {
    struct Awaiter {
      std::shared_ptr<detail::JoinState<T>> state;
      bool await_ready() const { return state->is_complete(); }
      bool await_suspend(std::coroutine_handle<> waiter) { return state->wait_with(waiter, current_executor()); }
      Result<T> await_resume() { return state->take(); }
    };
    return Awaiter{std::move(state_)};
  }

 private:
  std::shared_ptr<detail::JoinState<T>> state_;
};

}  // namespace support::tasks
