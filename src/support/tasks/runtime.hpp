#pragma once

// The asynchronous task runtime: a fixed pool of workers for tasks, an
// elastic pool for blocking work, and a hook for the UI thread, which the
// application framework provides.

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "support/result.hpp"
#include "support/tasks/blocking_pool.hpp"
#include "support/tasks/executor.hpp"
#include "support/tasks/failure_text.hpp"
#include "support/tasks/join_handle.hpp"
#include "support/tasks/run_on.hpp"
#include "support/tasks/task.hpp"
#include "support/tasks/thread_pool.hpp"

namespace support::tasks {

inline constexpr const char* no_ui_thread_text = "the UI thread is not running";

namespace detail {

// The coroutine at the root of a spawned task: it owns the task, catches
// what it throws, hands the result to the join state and frees itself.
struct DetachedTask {
  struct promise_type {
    DetachedTask get_return_object() noexcept { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  std::coroutine_handle<promise_type> handle;
};

template <class T>
DetachedTask run_root(Task<T> task, std::shared_ptr<JoinState<T>> state) {
  std::optional<Result<T>> result;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      result.emplace();
    } else {
      result.emplace(co_await std::move(task));
    }
  } catch (...) {
    result.emplace(fail(failure_text(std::current_exception())));
  }
  state->complete(std::move(*result));
}

}  // namespace detail

class Runtime {
 public:
  struct Options {
    std::size_t workers = 0;  // 0: one per core
    std::size_t max_blocking_threads = 512;
  };

  Runtime();
  explicit Runtime(Options options);

  // Stops both pools before either is destroyed: tasks still running on
  // the workers may post to the blocking pool until the workers are joined,
  // and blocking jobs still finishing hand their continuations to the
  // workers. Work posted to a stopped pool is dropped (its task never ends).
  // The UI executor must not resume tasks of this runtime any more.
  ~Runtime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  ThreadPool& workers() { return workers_; }
  BlockingPool& blocking() { return blocking_; }

  // The framework names the executor of its UI thread once its loop exists.
  void set_ui_executor(Executor* ui) { ui_.store(ui, std::memory_order_release); }
  Executor* ui_executor() const { return ui_.load(std::memory_order_acquire); }

  // Starts the task on a worker. What it throws becomes a failed result.
  template <class T>
  JoinHandle<T> spawn(Task<T> task) {
    auto state = std::make_shared<detail::JoinState<T>>();
    auto root = detail::run_root(std::move(task), state);
    workers_.post([handle = root.handle] { handle.resume(); });
    return JoinHandle<T>(std::move(state));
  }

  // Runs a plain function on the blocking pool; for callers that are not
  // tasks (a run-event handler, a test).
  template <class F, class R = std::invoke_result_t<std::decay_t<F>&>>
  JoinHandle<R> spawn_blocking(F&& fn) {
    auto state = std::make_shared<detail::JoinState<R>>();
    blocking_.post([state, work = std::decay_t<F>(std::forward<F>(fn))]() mutable {
      state->complete(detail::invoke_catching(work));
    });
    return JoinHandle<R>(std::move(state));
  }

  // co_await runtime.run_blocking(fn) inside a task: fn runs on the
  // blocking pool and the task goes on on a worker with fn's result, one
  // Result deep (run_on.hpp): what fn throws and the error fn returns alike.
  //
  // GCC 12 and closures: name the function before the co_await and move it
  // in, whenever it captures anything with a destructor:
  //   auto save = [app, path = std::move(path)] { return save_blocking(app, path); };
  //   CO_TRY_ASSIGN(bool saved, co_await app.runtime().run_blocking(std::move(save)));
  // A closure built inside the co_await expression is copied from storage the
  // compiler never filled, then freed twice. Likewise, give each co_await a
  // statement of its own rather than an operand of a conditional or an argument
  // list, whose temporaries GCC 12 corrupts. This holds for run_on_ui and
  // with_lock too.
  template <class F>
  RunOnAwaiter<std::decay_t<F>> run_blocking(F&& fn) {
    return RunOnAwaiter<std::decay_t<F>>(&blocking_, std::forward<F>(fn), {});
  }

  // co_await runtime.run_on_ui(fn): fn runs on the UI thread.
  template <class F>
  RunOnAwaiter<std::decay_t<F>> run_on_ui(F&& fn) {
    return RunOnAwaiter<std::decay_t<F>>(ui_executor(), std::forward<F>(fn), no_ui_thread_text);
  }

 private:
  ThreadPool workers_;
  BlockingPool blocking_;
  std::atomic<Executor*> ui_{nullptr};
};

}  // namespace support::tasks
