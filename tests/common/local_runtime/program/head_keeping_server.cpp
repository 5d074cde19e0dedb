#include "head_keeping_server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>

#include "head_keeping_stream.hpp"

namespace stand_in {

namespace {

thread_local const RequestHead* serving = nullptr;

// The connection of the request being served, and the request's place on it.
struct Connection {
  int socket = -1;
  std::size_t place = 0;
};
thread_local Connection connection;

}  // namespace

const RequestHead* current_request_head() { return serving; }

std::size_t request_place_on_connection() { return connection.place; }

void drop_current_connection() {
  if (connection.socket >= 0) ::shutdown(connection.socket, SHUT_RDWR);
}

void wait_for_client_to_close() {
  if (connection.socket < 0) return;
  // Only the end of the client's side wakes it (or an error): bytes the
  // client sends meanwhile stay unread.
  pollfd entry{.fd = connection.socket, .events = POLLRDHUP, .revents = 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

// The library gives up on a peer that sends or takes nothing for 5 s. A
// loaded machine can hold the peer that long (the program's relay sending an
// 8 MiB body, or taking a large echo), and the client then saw its exchange
// cut short. A TLS hello is closed at once (HeadKeepingStream), so no client
// waits for this limit.
constexpr auto transfer_patience = std::chrono::seconds(60);

HeadKeepingServer::HeadKeepingServer() {
  set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  set_read_timeout(transfer_patience);
  set_write_timeout(transfer_patience);
}

void HeadKeepingServer::widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

bool HeadKeepingServer::process_and_close_socket(socket_t sock) {
  accepted_.fetch_add(1);
  open_.fetch_add(1);
  // A head and its body go out in separate writes; waiting to coalesce the
  // second would hold every answer up to the client's delayed acknowledgement.
  const int no_delay = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof(no_delay));
  connection = {.socket = sock, .place = 0};
  {
    HeadKeepingStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool closed = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && !closed; --left) {
      if (!stream.next_request(keep_alive_timeout_sec_)) break;
      serving = &stream.head();
      ++connection.place;
      const bool served = process_request(stream, left == 1, closed, [](httplib::Request&) {});
      serving = nullptr;
      if (!served) break;
    }
  }
  connection = {};
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  open_.fetch_sub(1);
  return true;
}

}  // namespace stand_in
