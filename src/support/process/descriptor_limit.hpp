#pragma once

// How many descriptors the program may hold open (RLIMIT_NOFILE). Desktop
// sessions start programs with a soft limit of 1,024 under a far higher hard
// one, for the sake of programs that use select(), which cannot watch a
// descriptor numbered 1,024 or more. This program never calls select() (its
// own I/O threads use epoll; libcurl and GLib poll), while every relay a page
// has pending holds a socket: so it raises its own soft limit to the hard one
// at start, before the editor transport sizes its connections from the limit
// in force (project_sessions/runtime/runtime_connections.hpp), and every
// child it starts gets back the soft limit the program was started with,
// since the child may well be such a program.

#include <sys/resource.h>

#include <optional>

#include "support/result.hpp"

namespace support::process {

// Raises the soft limit to the hard one and remembers the soft limit it
// replaced, for the children (spawn.hpp). Called once at start-up, before any
// thread exists; nothing changes when the two are already equal. The error:
// the system's text, the limit left as it was.
Status raise_descriptor_limit();

// The soft limit the program was started with, once raise_descriptor_limit
// has raised it; none otherwise (a child then keeps the limit as it is).
std::optional<rlim_t> descriptor_limit_at_start();

}  // namespace support::process
