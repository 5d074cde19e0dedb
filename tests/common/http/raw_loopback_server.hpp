#pragma once

// A byte-level HTTP/1.1 server on 127.0.0.1 for tests that must see or
// send exactly what travels on the wire: the request line and header lines
// in the order received, methods a full server would refuse, and responses
// written by hand (interim 1xx heads, repeated fields, odd framing).
//
// It serves one connection at a time. It reads the head and a
// Content-Length body, records the request and writes the responder's
// bytes; an empty answer closes the connection unanswered. Then it closes
// the connection, or, when it keeps connections, waits on it for the next
// request. A client that keeps connections must then be told "Connection:
// close" in the answer, or it may send its next request on the closed
// connection: a GET is sent again, any other method fails.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/http/raw_request.hpp"

namespace test_support::http {

class RawLoopbackServer {
 public:
  // Returns the whole response, status line to last body byte.
  using Responder = std::function<std::string(const RawRequest&)>;

  enum class Connections { one_request, kept };

  explicit RawLoopbackServer(Responder responder, Connections connections = Connections::one_request);
  ~RawLoopbackServer();
  RawLoopbackServer(const RawLoopbackServer&) = delete;
  RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:<port>"
  std::string url(std::string_view path) const;

  // The requests served so far, oldest first.
  std::vector<RawRequest> requests() const;

 private:
  void serve();
  void serve_connection(int connection);
  // False when the connection is to close. `answered_at`: when the previous
  // answer on the connection went out, updated for this one.
  bool serve_request(int connection, std::string& received, std::size_t on_connection,
                     std::chrono::steady_clock::time_point& answered_at);
  bool wait_readable(int socket) const;  // false once the server is stopping

  Responder responder_;
  Connections connections_;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
  std::thread thread_;
};

// A complete response with a Content-Length body.
std::string raw_response(int status, const std::vector<std::string>& header_lines, std::string_view body);

}  // namespace test_support::http
