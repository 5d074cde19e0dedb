#include "framework/ui_executor.hpp"

#include <utility>

namespace framework {

void UiExecutor::post(support::tasks::Job job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    jobs_.push_back(std::move(job));
  }
  wake_();
}

bool UiExecutor::owns_current_thread() const {
  std::lock_guard lock(mutex_);
  return ui_thread_ == std::this_thread::get_id();
}

void UiExecutor::bind_to_current_thread() {
  std::lock_guard lock(mutex_);
  ui_thread_ = std::this_thread::get_id();
}

// One job at a time off the shared queue, never a batch held aside: a job
// that drains again from inside (lock_serving_ui) must find the jobs queued
// behind it, one of which may be what it waits for.
void UiExecutor::drain() {
  std::size_t queued = 0;
  {
    std::lock_guard lock(mutex_);
    queued = jobs_.size();
  }
  for (; queued > 0; --queued) {
    support::tasks::Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    support::tasks::detail::run_job(job);
  }
}

void UiExecutor::close() {
  std::deque<support::tasks::Job> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(jobs_);
  }
  // Destroyed outside the lock: a dropped job's destructor may post again.
}

}  // namespace framework
