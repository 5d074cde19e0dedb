#include "support/process/run.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "support/os_error.hpp"
#include "support/process/pipe_io.hpp"
#include "support/process/spawn.hpp"

namespace support::process {
namespace {

constexpr std::size_t read_chunk_size = 64 * 1024;

struct Capture {
  ReadPipe pipe;
  std::string& bytes;
  std::size_t limit;
  bool& cut;
};

// Reads once from a pipe poll() reported ready; closes it at end of file.
// Keeps what fits under the capture's limit and drops the rest.
Status read_ready(Capture& capture, std::vector<char>& buffer) {
  TRY_ASSIGN(std::size_t count, capture.pipe.read(buffer));
  if (count == 0) {
    capture.pipe.close();
    return ok();
  }
  const std::size_t room = capture.limit - capture.bytes.size();
  if (count > room) capture.cut = true;
  capture.bytes.append(buffer.data(), std::min(count, room));
  return ok();
}

// Writes what fits into a non-blocking pipe poll() reported ready; closes it
// when everything is written or the child no longer reads.
Status write_ready(WritePipe& pipe, std::string_view& remaining) {
  auto count = write_some(pipe.native_handle(), remaining);
  if (!count) {
    if (count.error() == EAGAIN) return ok();
    if (count.error() == EPIPE) {
      pipe.close();
      return ok();
    }
    return fail(os_error_text(count.error()));
  }
  remaining.remove_prefix(*count);
  if (remaining.empty()) pipe.close();
  return ok();
}

// Takes what the pipe holds now without waiting for more, then closes it.
// Bounded, so that a process still writing into an inherited stream cannot
// keep this going.
Status drain_and_close(Capture& capture, std::vector<char>& buffer) {
  constexpr int most_reads = 64;
  if (!capture.pipe.is_open()) return ok();
  if (const int error = make_nonblocking(capture.pipe.native_handle()); error != 0) return fail(os_error_text(error));
  for (int reads = 0; reads < most_reads && capture.pipe.is_open(); ++reads) {
    auto count = read_some(capture.pipe.native_handle(), buffer);
    if (!count) {
      if (count.error() == EAGAIN) break;
      return fail(os_error_text(count.error()));
    }
    if (*count == 0) break;
    const std::size_t room = capture.limit - capture.bytes.size();
    if (*count > room) capture.cut = true;
    capture.bytes.append(buffer.data(), std::min(*count, room));
  }
  capture.pipe.close();
  return ok();
}

// A descriptor that poll() reports readable once the child has ended; an
// empty one when the system has none to give (the pipes' end is awaited then).
OwnedFd exit_watch(int pid) {
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return OwnedFd(fd < 0 ? -1 : static_cast<int>(fd));
}

// Without a pipe to standard input (the child reads /dev/null) `input` is
// closed from the start and only the captures are served.
Status exchange(WritePipe input, std::string_view stdin_bytes, std::array<Capture, 2> captures,
                const OwnedFd& child_exit) {
  if (stdin_bytes.empty()) {
    input.close();
  } else if (const int error = make_nonblocking(input.native_handle()); error != 0) {
    return fail(os_error_text(error));
  }
  std::vector<char> buffer(read_chunk_size);

  while (input.is_open() || captures[0].pipe.is_open() || captures[1].pipe.is_open()) {
    // A closed pipe's descriptor is -1, which poll() skips.
    std::array<pollfd, 4> watched{{
        {input.native_handle(), POLLOUT, 0},
        {captures[0].pipe.native_handle(), POLLIN, 0},
        {captures[1].pipe.native_handle(), POLLIN, 0},
        {child_exit.get(), POLLIN, 0},
    }};
    if (::poll(watched.data(), watched.size(), -1) == -1) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (watched[0].revents != 0) TRY(write_ready(input, stdin_bytes));
    for (std::size_t index = 0; index < captures.size(); ++index) {
      if (watched[index + 1].revents != 0) TRY(read_ready(captures[index], buffer));
    }
    if (watched[3].revents != 0) {
      input.close();
      for (Capture& capture : captures) TRY(drain_and_close(capture, buffer));
    }
  }
  return ok();
}

}  // namespace

Result<Output> run_to_completion(Command command, std::string_view stdin_bytes, OutputLimits limits,
                                 ReadUntil until) {
  const bool null_input = command.stdin_mode == Stdio::null;
  if (null_input && !stdin_bytes.empty()) return fail("Input was given for a process that reads /dev/null.");
  if (!null_input) command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::piped;
  command.stderr_mode = Stdio::piped;
  TRY_ASSIGN(Child child, spawn(command));

  Output output;
  const OwnedFd child_exit = until == ReadUntil::child_exit ? exit_watch(child.pid()) : OwnedFd();
  auto input = child.take_stdin();
  const Status exchanged =
      exchange(input ? std::move(*input) : WritePipe(OwnedFd()),
               stdin_bytes,
               {Capture{std::move(*child.take_stdout()), output.stdout_bytes, limits.stdout_bytes, output.stdout_cut},
                Capture{std::move(*child.take_stderr()), output.stderr_bytes, limits.stderr_bytes, output.stderr_cut}},
               child_exit);
  if (!exchanged) {
    (void)child.kill();
    (void)child.wait();
    return fail(exchanged.error());
  }
  TRY_ASSIGN(output.status, child.wait());
  output.signal = child.ending_signal();
  return output;
}

}  // namespace support::process
