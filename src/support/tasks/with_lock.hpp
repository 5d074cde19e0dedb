#pragma once

// co_await with_lock(runtime, mutex, steps): runs `steps` on the value of a
// PoisonMutex from inside a task, without ever holding a thread while the
// lock is taken by another.
//
// Workers are few (one per core). A holder that keeps a lock across a long
// wait (a child process starting, a window being built) would otherwise,
// once enough takers queue behind it, hold every worker and so stall every
// task of the program, the holder's own continuation included; and waiting
// on the blocking pool instead would turn a burst of takers into a thread
// each. So the lock is tried on the task's own thread, and while another
// holds it the task is suspended: it holds no thread, and the lock's next
// release resumes it on the executor it ran on (a worker of `runtime` when
// it ran on none), where it tries again.
//
// The steps run under the lock, on the thread that took it, with nothing
// awaited in between; they must be short and in memory: copy out what is
// needed and do slow work after. They get the value (T&) and return
// anything; the answer is that, one Result deep as run_blocking gives it
// (a Result the steps return is the answer itself), or `poisoned_lock_text`
// for a poisoned lock.
// Steps that throw poison the lock (the guard unwinds with them), and the
// throw goes on to the awaiting task.
//
//   auto address = co_await with_lock(runtime, *sessions, [&label](LocalSessions& map) {
//     return copy_of_address(map, label);
//   });

#include <coroutine>
#include <optional>
#include <type_traits>
#include <utility>

#include "support/poison_mutex.hpp"
#include "support/result.hpp"
#include "support/tasks/executor.hpp"
#include "support/tasks/resume.hpp"
#include "support/tasks/runtime.hpp"
#include "support/tasks/task.hpp"

namespace support::tasks {

namespace detail {

// co_await: the lock when it is free, or none once a release has woken the
// suspended task (it then tries again).
template <class T>
class LockAttempt {
 public:
  using Taken = std::optional<Result<typename PoisonMutex<T>::Guard>>;

  // A task running on no executor (resumed by a plain thread) is resumed on
  // `fallback` when woken, never on the releasing thread.
  LockAttempt(PoisonMutex<T>& mutex, Executor& fallback) : mutex_(mutex), fallback_(fallback) {}

  bool await_ready() {
    taken_ = mutex_.try_lock();
    return taken_.has_value();
  }

  bool await_suspend(std::coroutine_handle<> task) {
    Executor* executor = current_executor();
    if (executor == nullptr) executor = &fallback_;
    Taken now = mutex_.try_lock_or_notify([executor, task]() noexcept { resume_on_quietly(executor, task); });
    // Kept waiting: a release may resume the task on another thread at any
    // moment from here on, so nothing of this awaiter is touched again.
    if (!now) return true;
    taken_ = std::move(now);
    return false;
  }

  Taken await_resume() { return std::move(taken_); }

 private:
  // A wake-up must not throw; a post that fails (no memory for the job)
  // resumes the task right here instead, so it is never lost.
  static void resume_on_quietly(Executor* executor, std::coroutine_handle<> task) noexcept {
    try {
      resume_on(executor, task);
    } catch (...) {
      task.resume();
    }
  }

  PoisonMutex<T>& mutex_;
  Executor& fallback_;
  Taken taken_;
};

}  // namespace detail

template <class T, class F, class R = std::invoke_result_t<F&, T&>>
Task<FlatResult<R>> with_lock(Runtime& runtime, PoisonMutex<T>& mutex, F steps) {
  for (;;) {
    auto attempt = co_await detail::LockAttempt<T>(mutex, runtime.workers());
    if (!attempt) continue;  // woken by a release: try again
    CO_TRY_ASSIGN(auto guard, std::move(*attempt));
    if constexpr (std::is_void_v<R>) {
      steps(*guard);
      co_return ok();
    } else {
      co_return steps(*guard);
    }
  }
}

}  // namespace support::tasks
