/*
 * Runs one background thread that accepts connections on a loopback listener and serves them in
 * turn: each request is cut from the bytes read so far by take_request, handed to the responder,
 * recorded, and answered with the responder's bytes. The test thread reads the record through
 * requests() under the same mutex the serving thread appends under. Every blocking wait also
 * watches a pipe, and the destructor writes a byte into it to end the thread before any descriptor
 * is closed.
 */
#include "common/http/raw_loopback_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "common/http/loopback_socket.hpp"

namespace test_support::http {

namespace {

// Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of SIGPIPE.
void send_all(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;  // the client has gone; nothing to tell it
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

RawLoopbackServer::RawLoopbackServer(Responder responder, Connections connections)
    : responder_(std::move(responder)), connections_(connections) {
  constexpr const char* failure = "the raw test server could not listen on 127.0.0.1";
  // Listens with a backlog of 16; failure throws from bind_loopback with nothing open.
  const LoopbackSocket listening = bind_loopback(0, 16, failure);
  listener_ = listening.fd;
  port_ = listening.port;
  // Without the pipe no wait could be interrupted, so the listener is closed and the same error
  // thrown.
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ::close(listener_);
    throw std::runtime_error(failure);
  }
  // Started last, once every member the thread reads is set.
  thread_ = std::thread([this] { serve(); });
}

RawLoopbackServer::~RawLoopbackServer() {
  const char stop = 's';
  (void)!::write(stop_pipe_[1], &stop, 1);
  // Joined before the descriptors close, so the thread never polls a closed descriptor.
  thread_.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string RawLoopbackServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string RawLoopbackServer::url(std::string_view path) const { return base_url() + std::string(path); }

// Returns a copy, taken under the lock, because the serving thread may be appending meanwhile.
std::vector<RawRequest> RawLoopbackServer::requests() const {
  const std::scoped_lock lock(mutex_);
  return requests_;
}

bool RawLoopbackServer::wait_readable(int socket) const {
  pollfd watched[2] = {{socket, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  // Retries a poll that fails, such as one interrupted by a signal, and never times out.
  while (::poll(watched, 2, -1) < 0) {
  }
  // A readable stop pipe wins even when `socket` is readable too.
  return (watched[1].revents & POLLIN) == 0;
}

void RawLoopbackServer::serve() {
  while (wait_readable(listener_)) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept waits for the next connection instead of ending the thread.
    if (connection < 0) continue;
    serve_connection(connection);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
  }
}

void RawLoopbackServer::serve_connection(int connection) {
  std::string received;
  std::chrono::steady_clock::time_point answered_at;
  // Counts requests from 1 and stops after the first one in one_request mode, or when
  // serve_request reports the connection closed.
  for (std::size_t on_connection = 1; serve_request(connection, received, on_connection, answered_at); ++on_connection)
    if (connections_ == Connections::one_request) return;
}

bool RawLoopbackServer::serve_request(int connection, std::string& received, std::size_t on_connection,
                                      std::chrono::steady_clock::time_point& answered_at) {
  // A request already read with the previous one came without a pause.
  std::optional<std::chrono::steady_clock::time_point> first_byte;
  // Bytes left over from the previous read mean the request began arriving before that answer went
  // out, so its idle time comes out zero.
  if (!received.empty()) first_byte = answered_at;
  auto read_more = [&] {
    char buffer[16384];
    if (!wait_readable(connection)) return false;
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    if (!first_byte) first_byte = std::chrono::steady_clock::now();
    received.append(buffer, static_cast<std::size_t>(count));
    return true;
  };
  std::optional<RawRequest> request;
  // Reads until a whole request is buffered; a peer that closes, or a stop, before then ends the
  // connection without a call to the responder.
  while (!(request = take_request(received)))
    if (!read_more()) return false;
  request->on_connection = on_connection;
  // `first_byte` is always set here: either from the leftover bytes or by the read that brought
  // them.
  if (on_connection > 1) request->idle_before = *first_byte - answered_at;

  const std::string response = responder_(*request);
  {
    const std::scoped_lock lock(mutex_);
    requests_.push_back(std::move(*request));
  }
  send_all(connection, response);
  answered_at = std::chrono::steady_clock::now();
  // An empty response writes nothing and ends the connection.
  return !response.empty();
}

// The reason phrase is always "Status", and Content-Length comes after the given lines:
// raw_response(200, {"X: y"}, "ok") gives "HTTP/1.1 200 Status\r\nX: y\r\nContent-Length:
// 2\r\n\r\nok".
std::string raw_response(int status, const std::vector<std::string>& header_lines, std::string_view body) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& line : header_lines) response += line + "\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  response += body;
  return response;
}

}  // namespace test_support::http
