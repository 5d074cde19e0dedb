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
  // Shuts down (see shut_down) if that has not happened yet.
  ~BlockingPool() override;

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // When the system refuses a new thread the job waits for a busy one; only
  // a pool without any thread throws that std::system_error, and then the
  // job is not kept.
  void post(Job job) override;
  bool owns_current_thread() const override;
  std::size_t thread_count() const;

  // Runs what is already queued, then joins the threads. Jobs posted from
  // then on are dropped, but the pool object must stay alive for as long as
  // anything may still post to it. Not from one of the pool's own threads.
  void shut_down();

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
