#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <latch>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/tasks/runtime.hpp"

namespace {

using support::Result;
using support::tasks::JoinHandle;
using support::tasks::Runtime;
using support::tasks::Task;

// Each task hands work that blocks until `gate` opens to the blocking pool.
Task<int> wait_for_gate(Runtime& runtime, std::counting_semaphore<>& gate, std::latch& started, int value) {
  auto result = co_await runtime.run_blocking([&gate, &started, value] {
    started.count_down();
    gate.acquire();
    return value;
  });
  // The continuation runs on a worker again, not on the blocking thread.
  if (!runtime.workers().owns_current_thread()) co_return -1;
  co_return result.value_or(-2);
}

Task<int> quick(int value) { co_return value; }

TEST(BlockingWork, DoesNotHoldAWorkerWhileItWaits) {
  constexpr int workers = 2;
  constexpr int blocked = 6;  // more blocking jobs in flight than workers
  Runtime runtime({.workers = workers});
  std::counting_semaphore<> gate(0);
  std::latch started(blocked);

  std::vector<JoinHandle<int>> waiting;
  for (int i = 0; i < blocked; ++i) waiting.push_back(runtime.spawn(wait_for_gate(runtime, gate, started, i)));
  started.wait();  // every blocking job is running at once

  // With every blocking job still in flight, the workers serve new tasks.
  EXPECT_EQ(runtime.spawn(quick(99)).wait(), 99);

  gate.release(blocked);
  for (int i = 0; i < blocked; ++i) EXPECT_EQ(std::move(waiting[i]).wait(), i);
}

TEST(BlockingWork, PoolGrowsSoJobsThatWaitForEachOtherAllRun) {
  Runtime runtime({.workers = 1, .max_blocking_threads = 64});
  constexpr int jobs = 8;
  std::latch all_arrived(jobs);
  std::vector<JoinHandle<void>> handles;
  for (int i = 0; i < jobs; ++i) handles.push_back(runtime.spawn_blocking([&] { all_arrived.arrive_and_wait(); }));
  for (auto& handle : handles) EXPECT_TRUE(std::move(handle).wait().has_value());
}

TEST(BlockingWork, FailureOfTheBlockingFunctionReachesTheTaskAsText) {
  Runtime runtime({.workers = 1});
  auto task = [](Runtime& rt) -> Task<std::string> {
    auto result = co_await rt.run_blocking([]() -> int { throw std::runtime_error("disk gone"); });
    co_return result.error();
  };
  EXPECT_EQ(runtime.spawn(task(runtime)).wait(), "task failed: disk gone");

  auto direct = runtime.spawn_blocking([]() -> int { throw std::runtime_error("dialog crashed"); }).wait();
  EXPECT_EQ(direct.error(), "task failed: dialog crashed");
}

std::string shown(const Result<int>& result) {
  return result ? "value " + std::to_string(*result) : "error " + result.error();
}

// A job returning a Result reaches its task one Result deep: the task reads
// its value, the error it returns and what it throws the same way.
TEST(BlockingWork, AJobsOwnResultReachesTheTaskOneLevelDeep) {
  struct Case {
    const char* name;
    std::function<Result<int>()> job;
    Result<int> expected;
  };
  const std::vector<Case> cases = {
      {"value", [] { return Result<int>(7); }, 7},
      {"returned error", []() -> Result<int> { return support::fail("No space left on device"); },
       support::fail("No space left on device")},
      {"thrown", []() -> Result<int> { throw std::runtime_error("disk gone"); },
       support::fail("task failed: disk gone")},
  };
  Runtime runtime({.workers = 1});
  for (const Case& c : cases) {
    auto task = [](Runtime& rt, std::function<Result<int>()> job) -> Task<Result<int>> {
      Result<int> answer = co_await rt.run_blocking(std::move(job));
      co_return answer;
    };
    auto answer = runtime.spawn(task(runtime, c.job)).wait();
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(shown(*answer), shown(c.expected)) << c.name;
  }
}

TEST(BlockingWork, AResultReturningJobForAMissingUiThreadFailsWithThatText) {
  Runtime runtime({.workers = 1});
  bool ran = false;
  auto task = [](Runtime& rt, bool& flag) -> Task<Result<int>> {
    auto mark = [&flag]() -> Result<int> {
      flag = true;
      return 1;
    };
    Result<int> answer = co_await rt.run_on_ui(std::move(mark));
    co_return answer;
  };
  auto answer = runtime.spawn(task(runtime, ran)).wait();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(shown(*answer), shown(support::fail(support::tasks::no_ui_thread_text)));
  EXPECT_FALSE(ran);
}

// While it exists, no new thread can start: the default stack it sets is
// larger than any address space, so pthread_create fails with EAGAIN.
class ThreadsCannotStart {
 public:
  ThreadsCannotStart() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 45);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~ThreadsCannotStart() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  ThreadsCannotStart(const ThreadsCannotStart&) = delete;
  ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

 private:
  pthread_attr_t saved_{};
};

TEST(BlockingWork, WhenNoFurtherThreadCanStartAJobWaitsForABusyOne) {
  Runtime runtime({.workers = 1, .max_blocking_threads = 4});
  std::binary_semaphore busy_started(0), release_busy(0);
  auto busy = runtime.spawn_blocking([&] {
    busy_started.release();
    release_busy.acquire();
  });
  busy_started.acquire();

  std::optional<JoinHandle<int>> waiting;
  {
    const ThreadsCannotStart no_new_threads;
    EXPECT_NO_THROW(waiting.emplace(runtime.spawn_blocking([] { return 42; })));
  }
  release_busy.release();
  EXPECT_TRUE(std::move(busy).wait().has_value());
  ASSERT_TRUE(waiting.has_value());
  EXPECT_EQ(std::move(*waiting).wait(), 42);
}

TEST(BlockingWork, WhenThePoolHasNoThreadAndNoneCanStartTheTaskFailsAndTheWorkNeverRuns) {
  Runtime runtime({.workers = 1});
  bool ran = false;
  auto task = [](Runtime& rt, bool& flag) -> Task<void> { co_await rt.run_blocking([&flag] { flag = true; }); };
  Result<void> refused;
  {
    const ThreadsCannotStart no_new_threads;
    refused = runtime.spawn(task(runtime, ran)).wait();
  }
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error(), ::testing::StartsWith("task failed: "));

  // Once threads start again the pool works, and the refused work stays refused.
  EXPECT_EQ(runtime.spawn_blocking([] { return 5; }).wait(), 5);
  EXPECT_FALSE(ran);
}

}  // namespace
