#pragma once

// A blocking mutex around a value that remembers when a holder failed.
//
// When a guard is destroyed while an exception unwinds through its holder,
// the value may have been left half-changed, so the mutex is marked poisoned
// for good. Every later taker is refused with `poisoned_lock_text`.
//
// The guard must be released on the thread that took it: never keep one
// across a coroutine suspension.
//
// Besides the blocking lock(), a taker that must not hold a thread while it
// waits (a task: support/tasks/with_lock.hpp) asks try_lock_or_notify: it
// takes the lock when it is free, and otherwise leaves a wake-up that the
// next release calls, after unlocking, on the releasing thread. The wake-up
// only says "try again": another taker may be first.

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace support {

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";

template <class T>
class PoisonMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), exceptions_at_entry_(other.exceptions_at_entry_) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        exceptions_at_entry_ = other.exceptions_at_entry_;
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

    // Releases the lock before the guard goes out of scope.
    void unlock() { release(); }

   private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex* owner) : owner_(owner), exceptions_at_entry_(std::uncaught_exceptions()) {}

    void release() noexcept {
      if (owner_ == nullptr) return;
      if (std::uncaught_exceptions() > exceptions_at_entry_) {
        owner_->poisoned_.store(true, std::memory_order_release);
      }
      owner_->mutex_.unlock();
      std::exchange(owner_, nullptr)->wake_waiters();
    }

    PoisonMutex* owner_;
    int exceptions_at_entry_;
  };

  template <class... Args>
  explicit PoisonMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  PoisonMutex(const PoisonMutex&) = delete;
  PoisonMutex& operator=(const PoisonMutex&) = delete;

  // Blocks until the lock is free. A poisoned mutex is released again at
  // once and answers `poisoned_lock_text`.
  Result<Guard> lock() {
    mutex_.lock();
    return checked(Guard(this));
  }

  // Takes the lock only if it is free right now; none when another holds it.
  std::optional<Result<Guard>> try_lock() {
    if (!mutex_.try_lock()) return std::nullopt;
    return checked(Guard(this));
  }

  // A wake-up: called once, with no lock held, on the thread that releases.
  // It must be short and must not throw (it runs inside a guard's release).
  using Wake = std::move_only_function<void() noexcept>;

  // Takes the lock when it is free right now. Otherwise keeps `wake` and
  // calls it after the next release, and answers none: the taker tries again
  // then. The attempt and the keeping happen under one internal mutex that
  // every release takes after unlocking, so a release between a failed
  // attempt and the keeping cannot pass unnoticed.
  std::optional<Result<Guard>> try_lock_or_notify(Wake wake) {
    {
      const std::scoped_lock waiting(waiters_mutex_);
      if (!mutex_.try_lock()) {
        waiters_.push_back(std::move(wake));
        return std::nullopt;
      }
    }
    // Checked outside the internal mutex: a poisoned lock is released again
    // at once, and a release takes that mutex.
    return checked(Guard(this));
  }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

  // How many wake-ups are kept now: the asynchronous takers waiting.
  std::size_t waiting() const {
    const std::scoped_lock waiting(waiters_mutex_);
    return waiters_.size();
  }

 private:
  void wake_waiters() noexcept {
    std::vector<Wake> woken;
    {
      const std::scoped_lock waiting(waiters_mutex_);
      woken.swap(waiters_);
    }
    for (Wake& wake : woken) wake();
  }

  Result<Guard> checked(Guard guard) {
    if (is_poisoned()) {
      guard.unlock();
      return fail(std::string(poisoned_lock_text));
    }
    return guard;
  }

  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  mutable std::mutex waiters_mutex_;
  std::vector<Wake> waiters_;  // under waiters_mutex_
  T value_;
};

}  // namespace support
