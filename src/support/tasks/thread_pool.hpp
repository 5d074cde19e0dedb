#pragma once

// A fixed number of threads serving one queue, first in first out.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tasks/executor.hpp"

namespace support::tasks {

class ThreadPool final : public Executor {
 public:
  explicit ThreadPool(std::size_t threads);
  // Shuts down (see shut_down) if that has not happened yet.
  ~ThreadPool() override;

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(Job job) override;
  bool owns_current_thread() const override;
  std::size_t size() const { return threads_.size(); }

  // Runs what is already queued, then joins the threads. Jobs posted from
  // then on are dropped, but the pool object must stay alive for as long as
  // anything may still post to it. Not from one of the pool's own threads.
  void shut_down();

 private:
  void serve();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace support::tasks
