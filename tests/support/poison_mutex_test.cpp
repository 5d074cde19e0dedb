#include "support/poison_mutex.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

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

}  // namespace
