#pragma once

#include <coroutine>

#include "support/tasks/executor.hpp"

namespace support::tasks {

// Resumes a suspended coroutine on `executor`, or right here when there is none.
inline void resume_on(Executor* executor, std::coroutine_handle<> handle) {
  if (executor != nullptr) {
    executor->post([handle] { handle.resume(); });
  } else {
    handle.resume();
  }
}

// co_await switch_to(executor): continues the coroutine on that executor's threads.
inline auto switch_to(Executor& executor) {
  struct Awaiter {
    Executor& target;
    bool await_ready() const noexcept { return target.owns_current_thread(); }
    void await_suspend(std::coroutine_handle<> handle) { resume_on(&target, handle); }
    void await_resume() const noexcept {}
  };
  return Awaiter{executor};
}

}  // namespace support::tasks
