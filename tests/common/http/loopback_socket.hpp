#pragma once

// A TCP socket of a test's own on 127.0.0.1, at a port the kernel chose:
// listening with `backlog`, or, without one, only bound (a port held that
// refuses connections). The caller owns the descriptor. Throws
// std::runtime_error with `failure` when the kernel refuses any step, with
// nothing left open.

#include <optional>
#include <string>

namespace test_support::http {

struct LoopbackSocket {
  int fd = -1;
  int port = 0;
};

// `type_flags`: added to SOCK_STREAM | SOCK_CLOEXEC (SOCK_NONBLOCK, say).
LoopbackSocket bind_loopback(int type_flags, std::optional<int> backlog, const std::string& failure);

}  // namespace test_support::http
