#pragma once

// Marks a lock poisoned the way the program does: a holder on another thread
// fails while it holds it. Throws when the mark is not there afterwards.
//
//   test_support::poison(shell.map());

#include <stdexcept>
#include <thread>

#include "support/poison_mutex.hpp"

namespace test_support {

template <class T>
void poison(support::PoisonMutex<T>& mutex) {
  std::thread([&mutex] {
    try {
      auto held = mutex.lock();
      throw std::runtime_error("a task failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
  }).join();
  if (!mutex.is_poisoned()) throw std::logic_error("the lock is not poisoned");
}

}  // namespace test_support
