#include "support/poison_mutex.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using support::PoisonMutex;

void fail_while_holding(PoisonMutex<int>& mutex) {
  try {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard.has_value());
    **guard = 42;
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST(PoisonMutex, HolderThatThrowsPoisonsForEveryLaterTaker) {
  PoisonMutex<int> mutex(0);
  fail_while_holding(mutex);

  EXPECT_TRUE(mutex.is_poisoned());
  auto again = mutex.lock();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");

  // The refusal released the lock: a try from another thread gets the
  // poison answer rather than "busy", and the mark never clears.
  std::optional<support::Result<PoisonMutex<int>::Guard>> tried;
  std::thread([&] { tried = mutex.try_lock(); }).join();
  ASSERT_TRUE(tried.has_value());
  ASSERT_FALSE(tried->has_value());
  EXPECT_EQ(tried->error(), "poisoned lock: another task failed inside");
  EXPECT_TRUE(mutex.is_poisoned());
}

TEST(PoisonMutex, OrdinaryReleaseLeavesItUsable) {
  PoisonMutex<std::string> mutex("a");
  {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard.has_value());
    (*guard)->append("b");
  }
  auto guard = mutex.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ(**guard, "ab");
  EXPECT_FALSE(mutex.is_poisoned());
}

TEST(PoisonMutex, TryLockSaysBusyWhileAnotherHoldsIt) {
  PoisonMutex<int> mutex(0);
  auto held = mutex.lock();
  ASSERT_TRUE(held.has_value());
  bool busy = false;
  std::thread([&] { busy = !mutex.try_lock().has_value(); }).join();
  EXPECT_TRUE(busy);
  held->unlock();
  std::thread([&] { busy = !mutex.try_lock().has_value(); }).join();
  EXPECT_FALSE(busy);
}

// A guard taken and released normally while some other exception is already
// unwinding (inside a destructor) did not see its holder fail.
struct LocksDuringUnwinding {
  PoisonMutex<int>& mutex;
  ~LocksDuringUnwinding() {
    auto guard = mutex.lock();
    if (guard) **guard += 1;
  }
};

TEST(PoisonMutex, GuardTakenDuringUnrelatedUnwindingDoesNotPoison) {
  PoisonMutex<int> mutex(0);
  try {
    LocksDuringUnwinding locker{mutex};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.is_poisoned());
  auto guard = mutex.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ(**guard, 1);
}

// Asynchronous takers: the lock when it is free, else a wake-up after the
// next release, which runs once the lock is free again.
TEST(PoisonMutexWaiters, AFreeLockIsTakenAndNoWakeUpIsKept) {
  PoisonMutex<int> mutex(5);
  int woken = 0;
  {
    auto taken = mutex.try_lock_or_notify([&woken]() noexcept { ++woken; });
    ASSERT_TRUE(taken.has_value());
    ASSERT_TRUE(taken->has_value());
    EXPECT_EQ(***taken, 5);
  }
  { auto again = mutex.lock(); }
  EXPECT_EQ(woken, 0);
}

TEST(PoisonMutexWaiters, EveryKeptWakeUpRunsOnceAfterTheNextReleaseWithTheLockFree) {
  PoisonMutex<int> mutex(0);
  auto held = mutex.lock();
  ASSERT_TRUE(held);
  std::vector<bool> free_when_woken;
  int woken = 0;
  for (int i = 0; i < 3; ++i) {
    auto waiting = mutex.try_lock_or_notify([&]() noexcept {
      ++woken;
      auto attempt = mutex.try_lock();
      free_when_woken.push_back(attempt.has_value());
    });
    EXPECT_FALSE(waiting.has_value()) << "took a lock another holds";
  }
  EXPECT_EQ(woken, 0) << "woken while the lock was still held";

  held->unlock();
  EXPECT_EQ(woken, 3);
  EXPECT_EQ(free_when_woken, (std::vector<bool>{true, true, true}));
  { auto again = mutex.lock(); }
  EXPECT_EQ(woken, 3) << "a wake-up ran twice";
}

TEST(PoisonMutexWaiters, APoisonedLockAnswersThePoisonedText) {
  PoisonMutex<int> mutex(0);
  int woken = 0;
  try {
    auto guard = mutex.lock();
    EXPECT_FALSE(mutex.try_lock_or_notify([&woken]() noexcept { ++woken; }).has_value());
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(woken, 1) << "a holder's failure is a release too";
  auto answer = mutex.try_lock_or_notify([]() noexcept {});
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error(), support::poisoned_lock_text);
}

// Takers that wait only for wake-ups, beside takers that block: none is
// ever left waiting while the lock is free. A lost wake-up (a release
// between a failed attempt and the keeping of its wake-up) leaves a taker
// waiting until the bound, and fails here.
TEST(PoisonMutexWaiters, NoWakeUpIsLostBesideBlockingTakers) {
  constexpr int waiting_takers = 4;
  constexpr int blocking_takers = 2;
  constexpr int rounds = 3000;
  PoisonMutex<long> mutex(0);
  std::atomic<bool> lost{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < waiting_takers; ++t) {
    threads.emplace_back([&] {
      auto woken = std::make_shared<std::binary_semaphore>(0);
      for (int round = 0; round < rounds && !lost; ++round) {
        for (;;) {
          auto taken = mutex.try_lock_or_notify([woken]() noexcept { woken->release(); });
          if (taken) {
            ASSERT_TRUE(*taken);
            ++***taken;
            break;
          }
          if (!woken->try_acquire_for(std::chrono::seconds(30))) {
            lost = true;
            return;
          }
        }
      }
    });
  }
  for (int t = 0; t < blocking_takers; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < rounds && !lost; ++round) {
        auto guard = mutex.lock();
        ASSERT_TRUE(guard);
        ++**guard;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(lost) << "a taker waited for a wake-up that never came";
  EXPECT_EQ(**mutex.lock(), static_cast<long>(waiting_takers + blocking_takers) * rounds);
}

}  // namespace
