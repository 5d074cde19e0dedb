#include "project_sessions/runtime/forward_local_stderr.hpp"

#include <array>
#include <string_view>

#include "support/process/pipe_io.hpp"

namespace project_sessions {
namespace {

// False once a write fails; interrupted writes are retried by write_some. A
// write that takes nothing counts as failed rather than being tried forever.
bool write_all(int destination, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = support::process::write_some(destination, bytes);
    if (!written || *written == 0) return false;
    bytes.remove_prefix(*written);
  }
  return true;
}

}  // namespace

void forward_local_stderr(support::process::ReadPipe errors, int destination) {
  std::array<char, error_block_size> block;
  bool writable = true;
  for (;;) {
    auto count = errors.read(block);
    if (!count || *count == 0) return;
    if (writable) writable = write_all(destination, std::string_view(block.data(), *count));
  }
}

}  // namespace project_sessions
