#pragma once

// One read or one write on a pipe descriptor, with the error number kept so
// that callers can tell "the reader has gone" (EPIPE) or "would block"
// (EAGAIN) from real failures.

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

namespace support::process {

// Retries when interrupted by a signal. Returns 0 at end of file.
std::expected<std::size_t, int> read_some(int fd, std::span<char> buffer);

// Retries when interrupted by a signal. Writing to a pipe whose reader has
// gone fails with EPIPE and never raises SIGPIPE, whatever the program's
// disposition for SIGPIPE is.
std::expected<std::size_t, int> write_some(int fd, std::string_view bytes);

// Returns an error number, or 0 on success.
int make_nonblocking(int fd);

}  // namespace support::process
