#pragma once

// The queue of work other threads hand to the UI thread. The platform is
// woken for each job and drains the queue on its own thread.

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "support/tasks/executor.hpp"

namespace framework {

class UiExecutor final : public support::tasks::Executor {
 public:
  explicit UiExecutor(std::function<void()> wake) : wake_(std::move(wake)) {}

  void post(support::tasks::Job job) override;
  bool owns_current_thread() const override;

  // From the UI thread.
  void bind_to_current_thread();
  // Runs the jobs queued so far. Safe to call again from inside a job.
  void drain();
  // Drops what is queued and refuses later jobs: their waiters learn that
  // the loop has ended.
  void close();

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<support::tasks::Job> jobs_;
  bool closed_ = false;
  std::thread::id ui_thread_;
};

}  // namespace framework
