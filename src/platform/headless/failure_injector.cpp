/*
 * Keeps injected failures in the order added, behind a mutex. check scans for the first failure
 * whose operation matches and whose label is absent or equals either given label, and returns its
 * text as a failure. A once failure is removed when it matches; an until_cleared failure stays
 * until clear or clear_all removes it.
 */
#include "platform/headless/failure_injector.hpp"

#include <algorithm>
#include <utility>

namespace platform::headless {

void FailureInjector::add(InjectedFailure failure) {
  std::lock_guard lock(mutex_);
  failures_.push_back(std::move(failure));
}

void FailureInjector::clear(const std::string& operation) {
  std::lock_guard lock(mutex_);
  // Removes every failure of the operation, whatever its label or mode.
  std::erase_if(failures_, [&](const InjectedFailure& failure) { return failure.operation == operation; });
}

void FailureInjector::clear_all() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

framework::Status FailureInjector::check(const std::string& operation, const framework::Label& label) {
  // Passing the label twice makes the two-label match reduce to a single-label one.
  return check(operation, label, label);
}

framework::Status FailureInjector::check(const std::string& operation, const framework::Label& first,
                                         const framework::Label& second) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(failures_.begin(), failures_.end(), [&](const InjectedFailure& failure) {
    // Example: a failure for "hide_webview" with label "a" matches check("hide_webview", "a") and
    // one with no label matches any label.
    return failure.operation == operation && (!failure.label || *failure.label == first || *failure.label == second);
  });
  if (found == failures_.end()) return support::ok();
  // Copied before the erase, which would invalidate `found`.
  std::string text = found->text;
  if (found->mode == FailureMode::once) failures_.erase(found);
  return support::fail(std::move(text));
}

}  // namespace platform::headless
