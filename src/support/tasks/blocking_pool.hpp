#pragma once

// Threads for work that blocks: dialogs, child processes, HTTP exchanges,
// file saves. A job never waits for a free thread while fewer than the
// maximum exist: a new thread starts instead, so one long dialog cannot hold
// up a short save. Threads are kept for reuse once started.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "support/tasks/executor.hpp"

namespace support::tasks {

class BlockingPool final : public Executor {
 public:
  explicit BlockingPool(std::size_t max_threads);
  // Runs what is already queued, then joins the threads.
  ~BlockingPool() override;

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  void post(Job job) override;
  bool owns_current_thread() const override;
  std::size_t thread_count() const;

 private:
  void serve();

  const std::size_t max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace support::tasks
