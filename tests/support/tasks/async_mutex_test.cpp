/*
 * Tests AsyncMutex guarding a value across coroutine suspensions on a Runtime. Waiters suspend
 * instead of blocking a worker and are served in the order they asked. A read-modify-write stays
 * exclusive with four workers, and a plain thread's blocking lock excludes tasks too.
 */
#include "support/tasks/async_mutex.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <semaphore>
#include <string>
#include <vector>

#include "support/tasks/runtime.hpp"

namespace {

using support::tasks::AsyncMutex;
using support::tasks::JoinHandle;
using support::tasks::Runtime;
using support::tasks::Task;

Task<void> hold_until(Runtime& runtime, AsyncMutex<std::string>& mutex, std::binary_semaphore& locked,
                      std::binary_semaphore& release) {
  // The guard lives until the coroutine ends, so the lock is held until after run_blocking
  // returns.
  auto guard = co_await mutex.lock();
  guard->append("A");
  locked.release();
  // Held across a suspension, as a credential refresh does.
  co_await runtime.run_blocking([&release] { release.acquire(); });
}

Task<void> append_when_locked(AsyncMutex<std::string>& mutex, std::string text) {
  auto guard = co_await mutex.lock();
  guard->append(text);
}

Task<int> quick() { co_return 7; }

TEST(AsyncMutex, WaitersAreSuspendedAndServedInOrder) {
  Runtime runtime({.workers = 1});
  AsyncMutex<std::string> mutex;
  std::binary_semaphore locked(0), release(0);

  auto holder = runtime.spawn(hold_until(runtime, mutex, locked, release));
  // Waits until the holder has the lock, so every waiter below has to queue.
  locked.acquire();

  std::vector<JoinHandle<void>> waiters;
  for (const char* text : {"B", "C", "D"}) {
    waiters.push_back(runtime.spawn(append_when_locked(mutex, text)));
    // Each waiter has suspended before the next one asks: the only worker
    // is free to run this task, so none of them is blocking it.
    EXPECT_EQ(runtime.spawn(quick()).wait(), 7);
  }
  // The holder is still inside run_blocking, so an immediate attempt to lock must fail.
  EXPECT_FALSE(mutex.try_lock().has_value());

  release.release();
  EXPECT_TRUE(std::move(holder).wait().has_value());
  for (auto& waiter : waiters) EXPECT_TRUE(std::move(waiter).wait().has_value());
  // "ABCD" shows the holder went first and the waiters followed in the order they were spawned.
  EXPECT_EQ(*mutex.lock_blocking(), "ABCD");
}

Task<void> increment_slowly(Runtime& runtime, AsyncMutex<int>& mutex) {
  auto guard = co_await mutex.lock();
  int seen = *guard;
  // Without exclusion, two tasks could read the same value across this suspension, losing an
  // increment and leaving the total below 200.
  co_await runtime.run_blocking([] {});  // let others run between the read and the write
  *guard = seen + 1;
}

TEST(AsyncMutex, KeepsReadModifyWriteAcrossSuspensionsExclusive) {
  Runtime runtime({.workers = 4});
  AsyncMutex<int> mutex(0);
  constexpr int tasks = 200;
  std::vector<JoinHandle<void>> handles;
  for (int i = 0; i < tasks; ++i) handles.push_back(runtime.spawn(increment_slowly(runtime, mutex)));
  for (auto& handle : handles) ASSERT_TRUE(std::move(handle).wait().has_value());
  EXPECT_EQ(*mutex.lock_blocking(), tasks);
}

TEST(AsyncMutex, PlainThreadsAndTasksShareIt) {
  Runtime runtime({.workers = 2});
  AsyncMutex<std::string> mutex;
  // The thread takes the lock before the task is spawned, so the task must wait, and the result
  // must read "thread,task".
  auto from_thread = mutex.lock_blocking();
  auto task = runtime.spawn(append_when_locked(mutex, "task"));
  from_thread->append("thread,");
  from_thread.unlock();
  EXPECT_TRUE(std::move(task).wait().has_value());
  EXPECT_EQ(*mutex.lock_blocking(), "thread,task");
}

}  // namespace
