#pragma once

// co_await run_on(executor, fn): runs a plain function on another executor
// (the blocking pool, the UI thread) and continues the awaiting coroutine on
// the executor it came from, with the function's value as a FlatResult: a
// function returning Result<T> gives Result<T>, its own failure and a failure
// to run it (it threw, or there is no executor) alike; any other gives
// Result<its value>. The awaiting coroutine holds no thread while it waits.

#include <coroutine>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "support/result.hpp"
#include "support/tasks/executor.hpp"
#include "support/tasks/failure_text.hpp"
#include "support/tasks/resume.hpp"

namespace support::tasks {

namespace detail {

// Calls fn, turning what it throws into a failed result.
template <class F, class R = std::invoke_result_t<F&>>
Result<R> invoke_catching(F& fn) noexcept {
  try {
    if constexpr (std::is_void_v<R>) {
      fn();
      return {};
    } else {
      return fn();
    }
  } catch (...) {
    return fail(failure_text(std::current_exception()));
  }
}

// fn's Result, one level only.
template <class R>
FlatResult<R> flattened(Result<R> result) {
  if constexpr (IsResult<R>::value) {
    if (!result) return fail(std::move(result).error());
    return std::move(*result);
  } else {
    return result;
  }
}

}  // namespace detail

template <class F>
class [[nodiscard]] RunOnAwaiter {
 public:
  using value_type = std::invoke_result_t<F&>;
  using result_type = FlatResult<value_type>;

  // A null target is refused with `missing_target_text` without running fn.
  RunOnAwaiter(Executor* target, F fn, std::string missing_target_text) : target_(target), fn_(std::move(fn)) {
    if (target_ == nullptr) result_.emplace(fail(std::move(missing_target_text)));
  }

  bool await_ready() const noexcept { return result_.has_value(); }

  void await_suspend(std::coroutine_handle<> awaiting) {
    Executor* back = current_executor();
    target_->post([this, awaiting, back] {
      result_.emplace(detail::flattened(detail::invoke_catching(fn_)));
      resume_on(back, awaiting);
    });
  }

  result_type await_resume() { return std::move(*result_); }

 private:
  Executor* target_;
  F fn_;
  std::optional<result_type> result_;
};

template <class F>
RunOnAwaiter<std::decay_t<F>> run_on(Executor& target, F&& fn) {
  return RunOnAwaiter<std::decay_t<F>>(&target, std::forward<F>(fn), {});
}

}  // namespace support::tasks
