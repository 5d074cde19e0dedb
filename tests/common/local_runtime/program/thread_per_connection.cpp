/*
 * Runs each accepted connection's work on a new detached thread.
 */
#include "thread_per_connection.hpp"

#include <thread>
#include <utility>

namespace stand_in {

void ThreadPerConnection::enqueue(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace stand_in
