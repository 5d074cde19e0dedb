#pragma once

// A loopback port that refuses every connection for as long as this object
// lives: a socket is bound to it and never listens. Holding the port, not
// merely finding a free one and letting it go, keeps the servers of tests
// running alongside from taking it in the meantime.

namespace test_support::http {

class RefusingPort {
 public:
  // Throws std::runtime_error when no loopback port can be bound.
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace test_support::http
