#pragma once

// Plain pipes for driving the runtime's thread bodies without a runtime: the
// test writes what a runtime would and reads what the shell would pass on.

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include "support/process/owned_fd.hpp"
#include "support/process/pipe.hpp"

namespace project_sessions_test {

struct TestPipe {
  support::process::OwnedFd read_end;
  support::process::OwnedFd write_end;
};

// Both ends close-on-exec; fails the test (throws) when none can be made.
TestPipe make_test_pipe();

// Writes every byte (blocking while the pipe is full); false when a write fails.
bool write_everything(int fd, std::string_view bytes);

// On a thread of its own: writes `bytes` to the write end, then closes it.
// The future says whether every byte went in.
std::future<bool> write_then_close(support::process::OwnedFd write_end, std::string bytes);

// On a thread of its own: reads the read end to its end of stream.
std::future<std::string> read_to_end(support::process::OwnedFd read_end);

// BLOCKING until `count` bytes have come or the stream ended or failed.
std::string read_exactly(int fd, std::size_t count);

// Bytes of every value, NULs and invalid UTF-8 included, `size` of them.
std::string all_byte_values(std::size_t size);

// True when the future is ready within `limit`.
template <class T>
bool ready_within(std::future<T>& future, std::chrono::seconds limit) {
  return future.wait_for(limit) == std::future_status::ready;
}

}  // namespace project_sessions_test
