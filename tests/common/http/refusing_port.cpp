#include "common/http/refusing_port.hpp"

#include <unistd.h>

#include "common/http/loopback_socket.hpp"

namespace test_support::http {

// Without SO_REUSEADDR on this socket no other socket may bind the port,
// whatever options that one sets.
RefusingPort::RefusingPort() {
  const LoopbackSocket bound = bind_loopback(0, std::nullopt, "no loopback port could be held closed");
  socket_ = bound.fd;
  port_ = bound.port;
}

RefusingPort::~RefusingPort() { ::close(socket_); }

}  // namespace test_support::http
