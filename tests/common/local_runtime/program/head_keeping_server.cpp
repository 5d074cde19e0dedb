#include "head_keeping_server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <limits>

#include "head_keeping_stream.hpp"

namespace stand_in {

namespace {

thread_local const RequestHead* serving = nullptr;

}  // namespace

const RequestHead* current_request_head() { return serving; }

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
  // A head and its body go out in separate writes; waiting to coalesce the
  // second would hold every answer up to the client's delayed acknowledgement.
  const int no_delay = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof(no_delay));
  {
    HeadKeepingStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool closed = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && !closed; --left) {
      if (!stream.next_request(keep_alive_timeout_sec_)) break;
      serving = &stream.head();
      const bool served = process_request(stream, left == 1, closed, [](httplib::Request&) {});
      serving = nullptr;
      if (!served) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace stand_in
