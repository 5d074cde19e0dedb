/*
 * Wraps read_some and write_some, turning error numbers into the system's text; a closed pipe
 * fails with EBADF's text.
 */
#include "support/process/pipe.hpp"

#include <cerrno>

#include "support/os_error.hpp"
#include "support/process/pipe_io.hpp"

namespace support::process {

Result<std::size_t> ReadPipe::read(std::span<char> buffer) {
  if (!fd_.is_open()) return fail(os_error_text(EBADF));
  auto count = read_some(fd_.get(), buffer);
  if (!count) return fail(os_error_text(count.error()));
  return *count;
}

Status WritePipe::write_all(std::string_view bytes) {
  if (!fd_.is_open()) return fail(os_error_text(EBADF));
  // write_some may take only part of the bytes, so the loop sends the rest until none remain.
  while (!bytes.empty()) {
    auto count = write_some(fd_.get(), bytes);
    if (!count) return fail(os_error_text(count.error()));
    bytes.remove_prefix(*count);
  }
  return ok();
}

}  // namespace support::process
