/*
 * Holds the shared steps behind the table's runners: answering a responder from a Result, turning
 * the exception being handled into a failure, checking the caller, and awaiting a task's body
 * before answering it.
 */
#include "shell/command_runs.hpp"

#include "support/tasks/failure_text.hpp"

namespace shell::runs {

void answer(const framework::InvokeResponder& responder, support::Result<support::Json> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(result.error());
  }
}

support::Result<support::Json> failure_of_current_exception() {
  return support::fail(support::tasks::failure_text(std::current_exception()));
}

support::Status admit(const Callers& callers, const framework::Invocation& invocation) {
  // A null predicate admits every page; otherwise the label of the invocation's web view decides.
  if (callers.admits == nullptr || callers.admits(invocation.webview)) return support::ok();
  return support::fail(std::string(callers.refusal));
}

support::tasks::Task<void> answer_when_done(framework::InvokeResponder responder,
                                            support::tasks::Task<support::Result<support::Json>> body) {
  // This placeholder is always overwritten, by the await or by the catch, before answer runs.
  support::Result<support::Json> result = support::fail("");
  try {
    result = co_await std::move(body);
  } catch (...) {
    // The failure has unwound through the body, poisoning any lock it held.
    result = failure_of_current_exception();
  }
  answer(responder, std::move(result));
}

}  // namespace shell::runs
