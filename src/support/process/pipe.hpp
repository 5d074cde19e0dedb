#pragma once

// The parent's ends of the pipes to a child's standard streams. Each owns its
// descriptor (opened close-on-exec, so no other child inherits it) and closes
// it when it goes away. A pipe is used from one thread at a time; different
// pipes of one child may be used from different threads.

#include <cstddef>
#include <span>
#include <string_view>

#include "support/process/owned_fd.hpp"
#include "support/result.hpp"

namespace support::process {

class ReadPipe {
 public:
  // Takes ownership of fd.
  explicit ReadPipe(OwnedFd fd) noexcept : fd_(std::move(fd)) {}

  // BLOCKING until at least one byte has come or the writer has closed its
  // end. Returns the number of bytes read into buffer, 0 at end of file.
  Result<std::size_t> read(std::span<char> buffer);

  // The child sees a write error (EPIPE) once every reader is closed.
  void close() noexcept { fd_.close(); }
  bool is_open() const noexcept { return fd_.is_open(); }

  // For poll(); stays owned by this pipe.
  int native_handle() const noexcept { return fd_.get(); }

 private:
  OwnedFd fd_;
};

class WritePipe {
 public:
  // Takes ownership of fd.
  explicit WritePipe(OwnedFd fd) noexcept : fd_(std::move(fd)) {}

  // BLOCKING until every byte is in the pipe (the child has to read them).
  // When the child has closed its end the result is the EPIPE error ("Broken
  // pipe"); no SIGPIPE is raised, whether or not the program ignores it.
  Status write_all(std::string_view bytes);

  // The child reads end of file once every writer is closed.
  void close() noexcept { fd_.close(); }
  bool is_open() const noexcept { return fd_.is_open(); }

  // For poll(); stays owned by this pipe.
  int native_handle() const noexcept { return fd_.get(); }

 private:
  OwnedFd fd_;
};

}  // namespace support::process
