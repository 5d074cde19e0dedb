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

}  // namespace support::tasks
