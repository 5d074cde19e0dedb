#include "support/tasks/runtime.hpp"

#include <thread>

namespace support::tasks {

namespace {
std::size_t worker_count(std::size_t requested) {
  if (requested != 0) return requested;
  auto cores = std::thread::hardware_concurrency();
  return cores == 0 ? 2 : cores;
}
}  // namespace

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options) : workers_(worker_count(options.workers)), blocking_(options.max_blocking_threads) {}

Runtime::~Runtime() {
  // The blocking pool first, so that the continuations of its last jobs
  // still run on the workers.
  blocking_.shut_down();
  workers_.shut_down();
}

}  // namespace support::tasks
