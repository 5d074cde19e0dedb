#pragma once

// The stand-in's HTTP server: cpp-httplib's, serving each connection through
// a HeadKeepingStream, so that handlers find the request's head as sent
// (current_request_head), and counting the connections it accepted and those
// still open. Every connection is kept alive for as many requests as its
// client sends.

#include <httplib.h>

#include <atomic>
#include <cstddef>

#include "request_head.hpp"
#include "serving_connection.hpp"

namespace stand_in {

class HeadKeepingServer final : public httplib::Server {
 public:
  HeadKeepingServer();

  std::size_t accepted_connections() const { return accepted_.load(); }
  std::size_t open_connections() const { return open_.load(); }

  // After binding: lets as many connections wait to be accepted as the system
  // allows. The library's own queue of 5 drops a burst's further attempts,
  // which the client then repeats only a second later.
  void widen_backlog();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::atomic<std::size_t> accepted_{0};
  std::atomic<std::size_t> open_{0};
};

}  // namespace stand_in
