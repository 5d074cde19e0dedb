#pragma once

// A mutex around a value for tasks: a task that waits for it is suspended,
// not blocked, so its worker serves other tasks meanwhile. The guard may be
// kept across suspensions (a credential refresh holds it across a run of
// another program). Waiters get the lock in the order they asked for it.

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "support/tasks/executor.hpp"
#include "support/tasks/resume.hpp"

namespace support::tasks {

template <class T>
class AsyncMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }
    void unlock() { release(); }

   private:
    friend class AsyncMutex;
    explicit Guard(AsyncMutex* owner) : owner_(owner) {}
    void release() {
      if (owner_ != nullptr) std::exchange(owner_, nullptr)->hand_over();
    }
    AsyncMutex* owner_;
  };

  template <class... Args>
  explicit AsyncMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // co_await mutex.lock() gives a Guard.
  auto lock() {
    struct Awaiter {
      AsyncMutex& mutex;
      Waiter waiter{};
      bool await_ready() { return mutex.try_acquire(); }
      bool await_suspend(std::coroutine_handle<> handle) {
        waiter.coroutine = handle;
        waiter.executor = current_executor();
        return mutex.enqueue(&waiter);
      }
      Guard await_resume() { return Guard(&mutex); }
    };
    return Awaiter{*this};
  }

  // For plain threads outside the runtime: blocks the thread until the lock is free.
  Guard lock_blocking() {
    Waiter waiter{};
    waiter.grant = std::make_shared<Grant>();
    if (enqueue(&waiter)) waiter.grant->wait();
    return Guard(this);
  }

  std::optional<Guard> try_lock() {
    if (!try_acquire()) return std::nullopt;
    return Guard(this);
  }

 private:
  // Wakes a plain thread waiting in lock_blocking. Shared, because the
  // woken thread may return and free its Waiter while give() still runs.
  class Grant {
   public:
    void give() {
      std::lock_guard lock(mutex_);
      given_ = true;
      changed_.notify_one();
    }
    void wait() {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return given_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool given_ = false;
  };

  struct Waiter {
    std::coroutine_handle<> coroutine;
    Executor* executor = nullptr;
    std::shared_ptr<Grant> grant;
  };

  bool try_acquire() {
    std::lock_guard lock(state_mutex_);
    if (locked_) return false;
    locked_ = true;
    return true;
  }

  // Queues the waiter; false when the lock was free and is now the waiter's.
  bool enqueue(Waiter* waiter) {
    std::lock_guard lock(state_mutex_);
    if (!locked_) {
      locked_ = true;
      return false;
    }
    waiters_.push_back(waiter);
    return true;
  }

  // The lock passes straight to the first waiter, so no newcomer can overtake it.
  void hand_over() {
    Waiter* next = nullptr;
    {
      std::lock_guard lock(state_mutex_);
      if (waiters_.empty()) {
        locked_ = false;
        return;
      }
      next = waiters_.front();
      waiters_.pop_front();
    }
    if (next->grant) {
      std::shared_ptr<Grant> grant = next->grant;
      grant->give();
    } else {
      // Resume via the waiter's executor (or here when it had none), never
      // inside the releasing task's own code path.
      resume_on(next->executor, next->coroutine);
    }
  }

  std::mutex state_mutex_;
  bool locked_ = false;
  std::deque<Waiter*> waiters_;
  T value_;
};

}  // namespace support::tasks
