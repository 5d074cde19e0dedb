#include "support/tasks/thread_pool.hpp"

#include <algorithm>

namespace support::tasks {

ThreadPool::ThreadPool(std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

ThreadPool::~ThreadPool() { shut_down(); }

void ThreadPool::shut_down() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ThreadPool::post(Job job) {
  // Notified under the lock: once the job is queued it may finish and let
  // the pool be destroyed before an unlocked notify would run.
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(job));
  wake_.notify_one();
}

bool ThreadPool::owns_current_thread() const { return current_executor() == this; }

void ThreadPool::serve() {
  detail::bind_current_thread(this);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    detail::run_job(job);
  }
}

}  // namespace support::tasks
