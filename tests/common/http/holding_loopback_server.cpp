/*
 * Runs one server thread whose poll loop in serve watches a stop pipe, the listening socket and
 * each accepted connection, and never writes to a client. take_request cuts whole requests from
 * each connection's buffer, and they are appended to requests_ under mutex_. open_ counts
 * connections that were accepted and not yet closed, which lets settled tell whether everything a
 * client sent has been read. The destructor wakes the poll through the pipe and joins before
 * closing the descriptors the thread watched.
 */
#include "common/http/holding_loopback_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

#include "common/http/loopback_socket.hpp"

namespace test_support::http {

HoldingLoopbackServer::HoldingLoopbackServer() {
  constexpr const char* failure = "the holding test server could not listen on 127.0.0.1";
  const LoopbackSocket listening = bind_loopback(SOCK_NONBLOCK, 4096, failure);
  listener_ = listening.fd;
  port_ = listening.port;
  // A constructor that throws gets no destructor call, so the listener is closed here by hand.
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ::close(listener_);
    throw std::runtime_error(failure);
  }
  // Started last, because serve reads listener_ and stop_pipe_, which must already be set.
  thread_ = std::thread([this] { serve(); });
}

HoldingLoopbackServer::~HoldingLoopbackServer() {
  const char stop = 's';
  (void)!::write(stop_pipe_[1], &stop, 1);
  // Descriptors are closed only after the join, so serve never polls a closed or reused one.
  thread_.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string HoldingLoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RawRequest> HoldingLoopbackServer::requests() const {
  const std::scoped_lock lock(mutex_);
  return requests_;
}

bool HoldingLoopbackServer::settled() const {
  // Connections are accepted under the lock, so none is between the backlog
  // and the count while this looks.
  const std::scoped_lock lock(mutex_);
  // A zero-timeout poll on the listener finds connections still waiting in the backlog, which are
  // not yet counted in open_.
  if (open_ != 0) return false;
  pollfd waiting{listener_, POLLIN, 0};
  return ::poll(&waiting, 1, 0) == 0;
}

void HoldingLoopbackServer::accept_waiting(std::vector<Connection>& connections) {
  const std::scoped_lock lock(mutex_);
  // Accepts until accept4 fails, which on the non-blocking listener is EAGAIN once the backlog is
  // empty. Accepted sockets are non-blocking too, so read_from can drain one without stalling the
  // others.
  for (int socket; (socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
    connections.push_back({.socket = socket, .received = {}, .served = 0});
    ++open_;
  }
}

bool HoldingLoopbackServer::read_from(Connection& connection) {
  for (;;) {
    char buffer[65536];
    const ssize_t count = ::recv(connection.socket, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    // Drained for now, with the connection still open.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (count > 0) connection.received.append(buffer, static_cast<std::size_t>(count));
    // Whole requests are taken even when the read returned 0 or failed, so a request whose last
    // bytes came just before the close is still recorded. served numbers requests per connection,
    // so the second request on a connection gets 2.
    while (auto request = take_request(connection.received)) {
      request->on_connection = ++connection.served;
      const std::scoped_lock lock(mutex_);
      requests_.push_back(std::move(*request));
    }
    // A count of 0 is the client's close, and any other error ends the connection the same way; a
    // partial request left in received is discarded with it.
    if (count <= 0) return false;
  }
}

void HoldingLoopbackServer::serve() {
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> watched = {{stop_pipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Connection& connection : connections) watched.push_back({connection.socket, POLLIN, 0});
    // A failing poll is simply retried, and its timeout is infinite.
    while (::poll(watched.data(), watched.size(), -1) < 0) {
    }
    // Stop is checked first; input still pending on connections is then left unread.
    if ((watched[0].revents & POLLIN) != 0) break;
    // Walks backwards so erasing connections[i] does not shift entries not yet visited. watched[i
    // + 2] matches because the pipe and the listener take the first two slots and connections has
    // not grown since watched was built.
    for (std::size_t i = connections.size(); i-- > 0;) {
      if (watched[i + 2].revents == 0 || read_from(connections[i])) continue;
      ::close(connections[i].socket);
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
      const std::scoped_lock lock(mutex_);
      --open_;
    }
    // Accepting after the reads keeps connections in step with watched for this round; new
    // connections are polled from the next round on.
    if ((watched[1].revents & POLLIN) != 0) accept_waiting(connections);
  }
  for (const Connection& connection : connections) ::close(connection.socket);
}

}  // namespace test_support::http
