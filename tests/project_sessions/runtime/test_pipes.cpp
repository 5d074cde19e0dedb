/*
 * Helpers that play both sides of a runtime's pipes: a close-on-exec pipe, whole writes and reads
 * (some on threads of their own), fixed-count reads, and test bytes. The async helpers take
 * ownership of their end, so closing the write end on the writer's thread is what lets the reader
 * see end of stream.
 */
#include "test_pipes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "support/process/pipe_io.hpp"

namespace project_sessions_test {

TestPipe make_test_pipe() {
  int ends[2] = {-1, -1};
  // Close-on-exec, so a spawned process never inherits an end; a child holding the write end would
  // keep the reader from ever seeing end of stream.
  if (::pipe2(ends, O_CLOEXEC) == -1) throw std::runtime_error("pipe2 failed");
  return {support::process::OwnedFd(ends[0]), support::process::OwnedFd(ends[1])};
}

bool write_everything(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = support::process::write_some(fd, bytes);
    if (!written) return false;
    bytes.remove_prefix(*written);
  }
  return true;
}

std::future<bool> write_then_close(support::process::OwnedFd write_end, std::string bytes) {
  return std::async(std::launch::async, [fd = std::move(write_end), bytes = std::move(bytes)]() mutable {
    const bool all = write_everything(fd.get(), bytes);
    fd.close();
    return all;
  });
}

std::future<std::string> read_to_end(support::process::OwnedFd read_end) {
  return std::async(std::launch::async, [fd = std::move(read_end)] {
    std::string all;
    char block[65536];
    for (;;) {
      auto count = support::process::read_some(fd.get(), block);
      if (!count || *count == 0) return all;
      all.append(block, *count);
    }
  });
}

std::string read_exactly(int fd, std::size_t count) {
  std::string bytes;
  char block[4096];
  while (bytes.size() < count) {
    // Asks for no more than is still missing, so bytes past `count` stay in the pipe for the next
    // read.
    auto got = support::process::read_some(fd, std::span<char>(block, std::min(sizeof block, count - bytes.size())));
    if (!got || *got == 0) break;
    bytes.append(block, *got);
  }
  return bytes;
}

std::string all_byte_values(std::size_t size) {
  std::string bytes(size, '\0');
  // Seven is odd, so within each aligned run of 256 indices every byte value appears once; index 1
  // gives 7, index 256 gives 1.
  for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>((index * 7 + index / 256) % 256);
  return bytes;
}

}  // namespace project_sessions_test
