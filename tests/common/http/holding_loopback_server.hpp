#pragma once

// An HTTP/1.1 server on 127.0.0.1 that reads every request on every
// connection and answers none: each connection stays open until its client
// closes it. It records each request whole (head and Content-Length body)
// as it arrives, so a test sees exactly which requests went out, however
// many connections are open at once.
//
// One thread serves every connection, reading whatever is ready.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/http/raw_request.hpp"

namespace test_support::http {

class HoldingLoopbackServer {
 public:
  HoldingLoopbackServer();
  ~HoldingLoopbackServer();
  HoldingLoopbackServer(const HoldingLoopbackServer&) = delete;
  HoldingLoopbackServer& operator=(const HoldingLoopbackServer&) = delete;

  std::string url(std::string_view path) const;  // "http://127.0.0.1:<port>" + path

  // The requests read so far, in the order they arrived.
  std::vector<RawRequest> requests() const;

  // True once every connection a client opened has been accepted, read to
  // its end and closed: no client has a connection here, and every request
  // sent on any connection is in requests().
  bool settled() const;

 private:
  struct Connection {
    int socket = -1;
    std::string received;  // what is not yet a whole request
    std::size_t served = 0;
  };

  void serve();
  void accept_waiting(std::vector<Connection>& connections);
  // False once the client has closed the connection.
  bool read_from(Connection& connection);

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
  std::size_t open_ = 0;
  std::thread thread_;
};

}  // namespace test_support::http
