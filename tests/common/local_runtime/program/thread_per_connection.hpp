#pragma once

// How the stand-in's server runs its connections: each on a thread of its
// own, started when the connection is accepted. A kept-alive connection
// holds its thread, so a fixed pool would make a burst of concurrent
// requests (the relay benchmark's 64) or requests that are never answered
// queue behind one another; and starting no threads up front keeps the
// run's start quick. The threads end with their connections, or with the run.

#include <httplib.h>

#include <functional>

namespace stand_in {

class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> work) override;
  // The run ends its process without stopping the server.
  void shutdown() override {}
};

}  // namespace stand_in
