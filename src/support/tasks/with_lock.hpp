#pragma once

// co_await with_lock(runtime, mutex, steps): runs `steps` on the value of a
// PoisonMutex from inside a task, without ever parking a worker on the lock.
//
// Workers are few (one per core). A holder that keeps a lock across a long
// wait (a child process starting, a window being built) would otherwise,
// once enough takers queue behind it, hold every worker and so stall every
// task of the program, the holder's own continuation included. So the lock
// is tried on the task's worker first; only when another holds it does the
// task hand the wait, the steps and the release to one blocking-pool thread
// and go on on a worker when they are done.
//
// The steps run under the lock and must be short and in memory: copy out
// what is needed and do slow work after. They get the value (T&) and return
// anything; the answer is that, or `poisoned_lock_text` for a poisoned lock.
// Steps that throw poison the lock (the guard unwinds with them); on the
// blocking pool the throw comes back as the task runtime's failure text.
//
//   auto address = co_await with_lock(runtime, *sessions, [&label](LocalSessions& map) {
//     return copy_of_address(map, label);
//   });

#include <type_traits>
#include <utility>

#include "support/poison_mutex.hpp"
#include "support/result.hpp"
#include "support/tasks/runtime.hpp"
#include "support/tasks/task.hpp"

namespace support::tasks {

template <class T, class F, class R = std::invoke_result_t<F&, T&>>
Task<Result<R>> with_lock(Runtime& runtime, PoisonMutex<T>& mutex, F steps) {
  if (auto attempt = mutex.try_lock()) {
    CO_TRY_ASSIGN(auto guard, std::move(*attempt));
    if constexpr (std::is_void_v<R>) {
      steps(*guard);
      co_return ok();
    } else {
      co_return steps(*guard);
    }
  }
  // Named before the co_await: GCC 12 mishandles a capturing closure built
  // inside the awaited expression.
  auto wait_and_run = [&mutex, steps = std::move(steps)]() mutable -> Result<R> {
    TRY_ASSIGN(auto guard, mutex.lock());
    if constexpr (std::is_void_v<R>) {
      steps(*guard);
      return ok();
    } else {
      return steps(*guard);
    }
  };
  auto done = co_await runtime.run_blocking(std::move(wait_and_run));
  if (!done) co_return fail(std::move(done).error());
  co_return std::move(*done);
}

}  // namespace support::tasks
