#include "support/tasks/blocking_pool.hpp"

#include <algorithm>

namespace support::tasks {

BlockingPool::BlockingPool(std::size_t max_threads) : max_threads_(std::max<std::size_t>(max_threads, 1)) {}

BlockingPool::~BlockingPool() { shut_down(); }

void BlockingPool::shut_down() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& thread : threads) thread.join();
}

void BlockingPool::post(Job job) {
  // Notified under the lock: once the job is queued it may finish and let
  // the pool be destroyed before an unlocked notify would run.
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(job));
  // Each queued job beyond the idle threads gets a thread of its own.
  if (queue_.size() > idle_ && threads_.size() < max_threads_) {
    try {
      threads_.emplace_back([this] { serve(); });
      return;
    } catch (...) {
      // A job left queued after throwing would run later although its
      // poster was told it failed (a task's awaiter is gone by then). With
      // threads to run it, it waits for one as past the maximum; with none,
      // it is taken back.
      if (threads_.empty()) {
        queue_.pop_back();
        throw;
      }
    }
  }
  wake_.notify_one();
}

bool BlockingPool::owns_current_thread() const { return current_executor() == this; }

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void BlockingPool::serve() {
  detail::bind_current_thread(this);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    detail::run_job(job);
  }
}

}  // namespace support::tasks
