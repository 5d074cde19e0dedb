/*
 * Opens a loopback TCP socket at a port the kernel picks and hands back its descriptor and that
 * port, closing the descriptor again if any step fails.
 */
#include "common/http/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace test_support::http {

LoopbackSocket bind_loopback(int type_flags, std::optional<int> backlog, const std::string& failure) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | type_flags, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address is value-initialised, so its port is 0 and bind lets the kernel choose one;
  // getsockname then writes the chosen port back into `address`.
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      (backlog && ::listen(fd, *backlog) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(failure);
  }
  return {.fd = fd, .port = ntohs(address.sin_port)};
}

}  // namespace test_support::http
