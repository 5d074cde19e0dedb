#pragma once

// A blocking mutex around a value that remembers when a holder failed.
//
// When a guard is destroyed while an exception unwinds through its holder,
// the value may have been left half-changed, so the mutex is marked poisoned
// for good. Every later taker is refused with `poisoned_lock_text`.
//
// The guard must be released on the thread that took it: never keep one
// across a coroutine suspension.

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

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
      owner_ = nullptr;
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

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  Result<Guard> checked(Guard guard) {
    if (is_poisoned()) {
      guard.unlock();
      return fail(std::string(poisoned_lock_text));
    }
    return guard;
  }

  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace support
