// Taking a PoisonMutex from tasks without holding a thread while it is taken.

#include "support/tasks/with_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/poisoned_lock.hpp"

namespace {

using support::PoisonMutex;
using support::Result;
using support::tasks::JoinHandle;
using support::tasks::Runtime;
using support::tasks::Task;
using support::tasks::with_lock;

// Where the steps ran, and what they saw.
struct Taken {
  int value = 0;
  bool on_worker = false;
  bool on_blocking_pool = false;
};

Task<Result<Taken>> take_and_add(Runtime& runtime, PoisonMutex<int>& mutex, int add) {
  co_return co_await with_lock(runtime, mutex, [&runtime, add](int& value) {
    value += add;
    return Taken{value, runtime.workers().owns_current_thread(), runtime.blocking().owns_current_thread()};
  });
}

Task<int> quick(int value) { co_return value; }

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Polls until `count` takers wait for the lock; false after a generous bound.
template <class T>
bool takers_waiting(const PoisonMutex<T>& mutex, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (mutex.waiting() < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(WithLock, AFreeLockIsTakenOnTheTasksOwnWorker) {
  Runtime runtime({.workers = 2});
  PoisonMutex<int> mutex(40);

  auto taken = runtime.spawn(take_and_add(runtime, mutex, 2)).wait();

  ASSERT_TRUE(taken && *taken) << (taken ? taken->error() : taken.error());
  EXPECT_EQ((*taken)->value, 42);
  EXPECT_TRUE((*taken)->on_worker);
  EXPECT_FALSE((*taken)->on_blocking_pool);
}

// Many more takers than workers wait while another holds the lock: none
// holds a thread meanwhile, the workers serve other tasks, and after the
// release every taker's steps run once, on a worker, under the lock.
TEST(WithLock, WhileAnotherHoldsTheLockItsTakersHoldNoThreadAndTheWorkersServeOtherTasks) {
  constexpr int workers = 2;
  constexpr int takers = 200;
  Runtime runtime({.workers = workers});
  PoisonMutex<int> mutex(0);
  // The workers have started before the count.
  ASSERT_EQ(runtime.spawn(quick(1)).wait(), 1);
  const long threads_before = threads_of_this_process();

  std::vector<JoinHandle<Result<Taken>>> waiting;
  {
    auto held = mutex.lock();
    ASSERT_TRUE(held);
    for (int i = 0; i < takers; ++i) waiting.push_back(runtime.spawn(take_and_add(runtime, mutex, 1)));

    ASSERT_TRUE(takers_waiting(mutex, takers)) << "the takers did not all wait for the lock";
    EXPECT_EQ(threads_of_this_process(), threads_before) << "waiting takers hold threads";
    EXPECT_EQ(runtime.blocking().thread_count(), 0u);
    // The workers are free for a task that needs no lock.
    EXPECT_EQ(runtime.spawn(quick(99)).wait(), 99);
    for (const auto& taker : waiting) EXPECT_FALSE(taker.is_finished()) << "a taker ran while the lock was held";
  }

  for (auto& taker : waiting) {
    auto taken = std::move(taker).wait();
    ASSERT_TRUE(taken && *taken) << (taken ? taken->error() : taken.error());
    EXPECT_TRUE((*taken)->on_worker) << "a taker that waited took the lock off the workers";
  }
  EXPECT_EQ(*mutex.lock().value(), takers) << "every taker's steps ran once, each under the lock";
  EXPECT_EQ(mutex.waiting(), 0u);
}

// Takers racing with blocking takers and with each other, on few workers:
// each gets the lock in the end, and none is left waiting while it is free.
TEST(WithLock, TakersWaitingBesideBlockingTakersAllGetTheLock) {
  constexpr int tasks = 2000;
  constexpr int blocking_rounds = 2000;
  Runtime runtime({.workers = 2});
  PoisonMutex<int> mutex(0);
  std::thread blocking([&mutex] {
    for (int i = 0; i < blocking_rounds; ++i) {
      auto guard = mutex.lock();
      ASSERT_TRUE(guard);
      ++**guard;
    }
  });
  std::vector<JoinHandle<Result<Taken>>> takers;
  for (int i = 0; i < tasks; ++i) takers.push_back(runtime.spawn(take_and_add(runtime, mutex, 1)));
  blocking.join();
  for (auto& taker : takers) {
    auto taken = std::move(taker).wait();
    ASSERT_TRUE(taken && *taken) << (taken ? taken->error() : taken.error());
  }
  EXPECT_EQ(*mutex.lock().value(), tasks + blocking_rounds);
}

TEST(WithLock, APoisonedLockAnswersThePoisonedTextWithoutRunningTheSteps) {
  struct Case {
    const char* name;
    bool held_when_asked;  // the holder fails while the taker waits
  };
  for (const Case& c : {Case{"free", false}, Case{"held, then poisoned by its holder", true}}) {
    SCOPED_TRACE(c.name);
    Runtime runtime({.workers = 2});
    PoisonMutex<int> mutex(7);
    std::atomic<bool> ran{false};
    auto take = [&]() -> Task<Result<int>> {
      co_return co_await with_lock(runtime, mutex, [&ran](int& value) {
        ran = true;
        return value;
      });
    };

    std::optional<JoinHandle<Result<int>>> taker;
    if (c.held_when_asked) {
      try {
        auto guard = mutex.lock();
        taker.emplace(runtime.spawn(take()));
        EXPECT_TRUE(takers_waiting(mutex, 1));
        throw std::runtime_error("the holder failed");
      } catch (const std::runtime_error&) {
      }
    } else {
      test_support::poison(mutex);
      taker.emplace(runtime.spawn(take()));
    }

    auto answer = std::move(*taker).wait();
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_FALSE(*answer) << "took a poisoned lock and read " << **answer;
    EXPECT_EQ(answer->error(), support::poisoned_lock_text);
    EXPECT_FALSE(ran);
  }
}

// Steps that return a Result answer with it, one Result deep, and leave the
// lock usable: an error they return is no fault of the lock.
TEST(WithLock, AResultTheStepsReturnIsTheAnswerItself) {
  Runtime runtime({.workers = 2});
  PoisonMutex<int> mutex(3);
  auto read = [&runtime, &mutex](bool refuse) -> Task<Result<int>> {
    Result<int> answer = co_await with_lock(runtime, mutex, [refuse](int& value) -> Result<int> {
      if (refuse) return support::fail("no session");
      return value;
    });
    co_return answer;
  };
  auto refused = runtime.spawn(read(true)).wait();
  ASSERT_TRUE(refused) << refused.error();
  ASSERT_FALSE(*refused);
  EXPECT_EQ(refused->error(), "no session");
  auto read_value = runtime.spawn(read(false)).wait();
  ASSERT_TRUE(read_value) << read_value.error();
  ASSERT_TRUE(*read_value) << read_value->error();
  EXPECT_EQ(**read_value, 3);
  EXPECT_FALSE(mutex.is_poisoned());
}

TEST(WithLock, StepsThatThrowPoisonTheLockOnEitherPath) {
  Runtime runtime({.workers = 2});
  auto failing = [&runtime](PoisonMutex<int>& mutex) -> Task<Result<int>> {
    co_return co_await with_lock(runtime, mutex, [](int&) -> int { throw std::runtime_error("half-changed"); });
  };

  PoisonMutex<int> free_mutex(0);
  auto at_once = runtime.spawn(failing(free_mutex)).wait();
  ASSERT_FALSE(at_once);
  EXPECT_EQ(at_once.error(), "task failed: half-changed");
  EXPECT_TRUE(free_mutex.is_poisoned());

  PoisonMutex<int> held_mutex(0);
  std::optional<JoinHandle<Result<int>>> taker;
  {
    auto held = held_mutex.lock();
    taker.emplace(runtime.spawn(failing(held_mutex)));
    ASSERT_TRUE(takers_waiting(held_mutex, 1));
  }
  auto after_waiting = std::move(*taker).wait();
  ASSERT_FALSE(after_waiting);
  EXPECT_EQ(after_waiting.error(), "task failed: half-changed");
  EXPECT_TRUE(held_mutex.is_poisoned());
}

}  // namespace
