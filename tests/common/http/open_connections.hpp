#pragma once

// How many TCP connections are open to a loopback port, as the kernel sees
// them (/proc/self/net/tcp and tcp6, the network namespace's table): the
// client ends in the established state whose far port is `port`. Meant for
// the port of a test's own server, which only that test connects to.
//
// This tells whether a client kept or closed a connection. A client port
// cannot: on loopback the kernel may give a new connection the port of one
// that has just closed (tcp_tw_reuse), so two connections in a row can share
// a port. A client's close(2) leaves the established state at once, so a
// count taken right after a call that closes shows it. A connection the
// kernel lists twice while others come and go is counted once.

namespace test_support::http {

int open_connections_to(int port);

}  // namespace test_support::http
