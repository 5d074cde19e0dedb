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

void UiExecutor::drain() {
  std::deque<support::tasks::Job> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(jobs_);
  }
  for (auto& job : ready) support::tasks::detail::run_job(job);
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
