#pragma once

// Something that runs jobs on threads of its own. Coroutines remember the
// executor they were running on when they suspend and are resumed there.

#include <functional>

namespace support::tasks {

using Job = std::move_only_function<void()>;

class Executor {
 public:
  virtual ~Executor() = default;
  // Queues the job. A job that throws is swallowed: one failed job never
  // takes a thread, or the process, down with it. When post itself throws,
  // the job must never run: the task that posted it has already gone on
  // with that exception.
  virtual void post(Job job) = 0;
  // True on one of this executor's own threads.
  virtual bool owns_current_thread() const = 0;
};

// The executor whose thread is running the caller, or null on any other
// thread (the main thread of a test, a plain thread).
Executor* current_executor();

namespace detail {
// Marks the calling thread as belonging to `executor` for its lifetime.
void bind_current_thread(Executor* executor);
// Runs a job, swallowing what it throws.
void run_job(Job& job) noexcept;
}  // namespace detail

}  // namespace support::tasks
