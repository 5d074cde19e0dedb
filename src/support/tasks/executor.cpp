#include "support/tasks/executor.hpp"

namespace support::tasks {

namespace {
thread_local Executor* thread_executor = nullptr;
}

Executor* current_executor() { return thread_executor; }

namespace detail {

void bind_current_thread(Executor* executor) { thread_executor = executor; }

void run_job(Job& job) noexcept {
  try {
    job();
  } catch (...) {
    // Tasks report their own failures through their join handles; a bare
    // job has nobody to report to.
  }
}

}  // namespace detail
}  // namespace support::tasks
