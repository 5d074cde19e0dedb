/*
 * Runs one function on a POSIX thread created with a chosen stack size, and joins that thread
 * before returning.
 */
#include "shell/large_stack_thread.hpp"

#include <pthread.h>

#include <exception>

#include "support/os_error.hpp"

namespace shell {

namespace {

void* run_work(void* argument) {
  auto* work = static_cast<std::function<void()>*>(argument);
  try {
    (*work)();
  } catch (...) {
    // The work reports its own outcome; nothing may escape a thread.
  }
  return nullptr;
}

}  // namespace

support::Status run_on_thread_with_stack(std::size_t stack_size, std::function<void()> work) {
  // The size is shown in whole MiB, rounded down: 8 * 1024 * 1024 gives "8MiB", and anything under
  // 1 MiB gives "0MiB".
  const std::string failure =
      "unable to create thread with " + std::to_string(stack_size / (1024 * 1024)) + "MiB stack: ";
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0)
    return support::fail(failure + support::os_error_text(error));
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  // A setstacksize error skips creation. Passing &work is sound because the join below waits
  // before `work` leaves scope.
  if (error == 0) error = pthread_create(&thread, &attributes, run_work, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) return support::fail(failure + support::os_error_text(error));
  pthread_join(thread, nullptr);
  return support::ok();
}

}  // namespace shell
