/*
 * Exercises the task runtime with coroutine Tasks. spawn hands a Task to the worker pool and
 * returns a join handle; wait blocks the test thread for a Result, and co_await chains coroutines.
 * An exception escaping a task becomes an error Result reading "task failed", plus ": " and the
 * message for the standard exceptions shown, and the runtime keeps serving later spawns. run_on_ui
 * runs a callable on an executor installed with set_ui_executor, then resumes the caller on a
 * worker. The last test checks that shutdown joins the workers before the pools go away.
 */
#include "support/tasks/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/poison_mutex.hpp"

namespace {

using support::Result;
using support::tasks::Runtime;
using support::tasks::Task;
using support::tasks::ThreadPool;

Task<int> add_one(int value) { co_return value + 1; }

// add_two(40) awaits add_one twice, 40 to 41 to 42, which the first test checks.
Task<int> add_two(int value) {
  // Awaiting a child Task yields its plain int; awaiting a spawned handle yields a Result instead.
  int once = co_await add_one(value);
  co_return co_await add_one(once);
}

// The unreachable co_return is what makes this a coroutine, so the throw happens inside the
// coroutine body and not at the call that creates the Task.
Task<int> throws_runtime_error() {
  throw std::runtime_error("boom");
  co_return 0;
}

Task<std::string> catches_child_failure() {
  try {
    // The child's exception comes out of co_await as an ordinary exception, so this catch sees it
    // with its message intact.
    co_await throws_runtime_error();
  } catch (const std::runtime_error& error) {
    co_return std::string("caught ") + error.what();
  }
  co_return "not caught";
}

TEST(Runtime, SpawnedTasksAwaitEachOtherAndAnswer) {
  Runtime runtime({.workers = 2});
  EXPECT_EQ(runtime.spawn(add_two(40)).wait(), 42);
  EXPECT_EQ(runtime.spawn(catches_child_failure()).wait(), "caught boom");
}

TEST(Runtime, ThrowingTaskIsReportedAsFailedAndTheRuntimeGoesOn) {
  Runtime runtime({.workers = 1});
  // The runtime catches the escaping exception and turns it into the error of the Result that wait
  // returns.
  auto failed = runtime.spawn(throws_runtime_error()).wait();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "task failed: boom");

  auto thrown_int = runtime
                        .spawn([]() -> Task<void> {
                          // A thrown int has no message, so the error text is plain "task failed"
                          // with no suffix.
                          throw 7;
                          co_return;
                        }())
                        .wait();
  ASSERT_FALSE(thrown_int.has_value());
  EXPECT_EQ(thrown_int.error(), "task failed");

  // The single worker still runs new tasks after the two failures.
  EXPECT_EQ(runtime.spawn(add_one(1)).wait(), 2);
}

TEST(Runtime, TaskThatFailsWhileHoldingALockPoisonsIt) {
  Runtime runtime({.workers = 2});
  support::PoisonMutex<int> shared(0);

  auto failing = [](support::PoisonMutex<int>& mutex) -> Task<void> {
    auto guard = mutex.lock();
    if (guard) **guard = 1;
    // The guard is still alive when this throws, so the unwinding marks the mutex as poisoned
    // instead of only unlocking it.
    throw std::logic_error("half done");
    co_return;
  };
  EXPECT_EQ(runtime.spawn(failing(shared)).wait().error(), "task failed: half done");

  auto reader = [](support::PoisonMutex<int>& mutex) -> Task<Result<int>> {
    auto guard = mutex.lock();
    // Poison arrives as an error from lock, not as an exception, so the reader task itself
    // succeeds with an inner error.
    if (!guard) co_return support::fail(guard.error());
    co_return **guard;
  };
  auto read = runtime.spawn(reader(shared)).wait();
  ASSERT_TRUE(read.has_value());
  ASSERT_FALSE(read->has_value());
  EXPECT_EQ(read->error(), "poisoned lock: another task failed inside");
}

TEST(Runtime, ATaskAwaitsTheJoinHandleOfAnother) {
  Runtime runtime({.workers = 2});
  auto outer = [](Runtime& rt) -> Task<std::string> {
    auto inner = rt.spawn(add_two(1));
    auto failed = rt.spawn(throws_runtime_error());
    // Awaiting a moved handle yields the task's Result, errors included, without rethrowing. Here
    // failure holds "task failed: boom" while outer still succeeds.
    Result<int> value = co_await std::move(inner);
    Result<int> failure = co_await std::move(failed);
    co_return std::to_string(*value) + " / " + failure.error();
  };
  EXPECT_EQ(runtime.spawn(outer(runtime)).wait(), "3 / task failed: boom");
}

TEST(Runtime, RunOnUiWithoutAUiThreadAnswersAnErrorAndRunsNothing) {
  Runtime runtime({.workers = 1});
  bool ran = false;
  auto task = [](Runtime& rt, bool& flag) -> Task<Result<int>> {
    // With no UI executor set, run_on_ui answers an error and never calls the callable, so flag
    // stays false.
    co_return co_await rt.run_on_ui([&flag] {
      flag = true;
      return 1;
    });
  };
  auto answer = runtime.spawn(task(runtime, ran)).wait();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error(), "the UI thread is not running");
  EXPECT_FALSE(ran);
}

TEST(Runtime, RunOnUiRunsOnTheUiExecutorAndContinuesOnAWorker) {
  Runtime runtime({.workers = 2});
  // A one-thread pool acts as the UI executor, so owns_current_thread can tell where the callable
  // ran.
  ThreadPool ui(1);
  runtime.set_ui_executor(&ui);

  struct Seen {
    bool fn_on_ui = false;
    bool continued_on_worker = false;
    std::string failure;
  };
  auto task = [](Runtime& rt, ThreadPool& ui_pool) -> Task<Seen> {
    Seen seen;
    auto on_ui = co_await rt.run_on_ui([&ui_pool] { return ui_pool.owns_current_thread(); });
    // value_or(false) turns an error answer into a failed check instead of a throw.
    seen.fn_on_ui = on_ui.value_or(false);
    // After the co_await, the coroutine has been resumed on a worker rather than left on the UI
    // thread.
    seen.continued_on_worker = rt.workers().owns_current_thread();
    // An exception inside the UI callable comes back as an error carrying the same "task failed: "
    // prefix.
    auto thrown = co_await rt.run_on_ui([]() -> int { throw std::runtime_error("ui failed"); });
    seen.failure = thrown.error();
    co_return seen;
  };
  auto seen = runtime.spawn(task(runtime, ui)).wait();
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->fn_on_ui);
  EXPECT_TRUE(seen->continued_on_worker);
  EXPECT_EQ(seen->failure, "task failed: ui failed");
}

// Releases `exited` when the thread that set it ends: the blocking pool's
// threads end only when the pool shuts down.
struct SignalOnThreadExit {
  // Stays null on every thread but the one that sets it, so other threads release nothing when
  // they exit.
  std::binary_semaphore* exited = nullptr;
  ~SignalOnThreadExit() {
    if (exited != nullptr) exited->release();
  }
};
// thread_local gives each thread its own instance, destroyed as that thread ends; that destruction
// turns the blocking thread's exit into a release.
thread_local SignalOnThreadExit signal_on_thread_exit;

// A task still running while the runtime goes away may hand work to the
// blocking pool after that pool has stopped. The work is dropped, and the
// pool object is still alive to drop it: the runtime joins the workers
// before destroying either pool. (A plain build crashes with "pure virtual
// method called" when it is not; ThreadSanitizer reports the race on the
// pool's vtable pointer.)
TEST(Runtime, WorkHandedToTheStoppedBlockingPoolDuringShutdownIsDropped) {
  using namespace std::chrono_literals;
  // With one blocking thread at most, spawn_blocking is sure to land on the thread whose exit is
  // watched.
  auto runtime = std::make_unique<Runtime>(Runtime::Options{.workers = 1, .max_blocking_threads = 1});
  std::binary_semaphore blocking_thread_exited(0);
  // wait makes sure the signal is armed before the late task is spawned.
  ASSERT_TRUE(runtime->spawn_blocking([&] { signal_on_thread_exit.exited = &blocking_thread_exited; }).wait());

  bool late_job_ran = false;
  bool handed_over = false;
  auto late = [](Runtime& rt, std::binary_semaphore& exited, bool& ran, bool& done) -> Task<void> {
    // Parks the only worker until the blocking thread ends, which happens only inside the
    // runtime's destructor.
    exited.acquire();
    // Lets the runtime's destructor get past the blocking pool.
    std::this_thread::sleep_for(100ms);
    // Through the executor interface, as resume_on and RunOnAwaiter post.
    support::tasks::Executor& blocking = rt.blocking();
    blocking.post([&ran] { ran = true; });
    // done is set only after post returns, so handed_over shows that post came back without
    // crashing.
    done = true;
    co_return;
  };
  (void)runtime->spawn(late(*runtime, blocking_thread_exited, late_job_ran, handed_over));
  // The destructor must join the parked worker, so when reset returns the late task has finished.
  runtime.reset();

  EXPECT_TRUE(handed_over);
  // The pool had stopped, so the posted job was dropped instead of run.
  EXPECT_FALSE(late_job_ran);
}

}  // namespace
