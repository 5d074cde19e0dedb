/*
 * Spawns the command with both outputs piped and closes its input pipe. A poll loop then drains
 * standard output and standard error together through one reused 64 KiB buffer, appending only the
 * kept prefix of standard output. The child is waited for only after both pipes reach end of file;
 * a drain failure kills and reaps it first.
 */
#include "project_sessions/capped_run.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

#include "support/os_error.hpp"
#include "support/process/spawn.hpp"

namespace project_sessions {

namespace {

using support::Result;
using support::Status;
using support::process::Child;
using support::process::ReadPipe;

constexpr std::size_t read_chunk_size = 64 * 1024;

void keep_prefix(CappedOutput& output, std::span<const char> bytes, std::size_t keep) {
  // `room` cannot wrap, since the stored prefix never exceeds keep: with keep 100, 90 bytes stored
  // and a 30-byte chunk, 10 bytes are appended and stdout_cut is set.
  const std::size_t room = keep - output.stdout_bytes.size();
  output.stdout_bytes.append(bytes.data(), std::min(room, bytes.size()));
  if (bytes.size() > room) output.stdout_cut = true;
}

// Reads once from a pipe poll() reported ready; closes it at end of file.
// Gives the bytes read, empty at end of file.
Result<std::span<const char>> read_ready(ReadPipe& pipe, std::vector<char>& buffer) {
  TRY_ASSIGN(const std::size_t count, pipe.read(buffer));
  if (count == 0) pipe.close();
  return std::span<const char>(buffer.data(), count);
}

Status drain(ReadPipe out, ReadPipe err, std::size_t keep, CappedOutput& output) {
  std::vector<char> buffer(read_chunk_size);
  while (out.is_open() || err.is_open()) {
    // A closed pipe's descriptor is -1, which poll() skips.
    std::array<pollfd, 2> watched{{
        {out.native_handle(), POLLIN, 0},
        {err.native_handle(), POLLIN, 0},
    }};
    // A timeout of -1 waits without limit; a signal interruption only restarts the wait.
    if (::poll(watched.data(), watched.size(), -1) == -1) {
      if (errno == EINTR) continue;
      return support::fail(support::os_error_text(errno));
    }
    if (watched[0].revents != 0) {
      TRY_ASSIGN(const auto bytes, read_ready(out, buffer));
      keep_prefix(output, bytes, keep);
    }
    // Standard error is read only so the child never blocks on it; the next read overwrites its
    // bytes.
    if (watched[1].revents != 0) TRY(read_ready(err, buffer));
  }
  return support::ok();
}

}  // namespace

Result<CappedOutput> run_keeping_stdout(support::process::Command command, std::size_t keep) {
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  TRY_ASSIGN(Child child, support::process::spawn(command));
  if (auto input = child.take_stdin()) input->close();

  CappedOutput output;
  const auto drained = drain(std::move(*child.take_stdout()), std::move(*child.take_stderr()), keep, output);
  if (!drained) {
    (void)child.kill();
    (void)child.wait();
    return support::fail(drained.error());
  }
  TRY_ASSIGN(output.status, child.wait());
  return output;
}

}  // namespace project_sessions
