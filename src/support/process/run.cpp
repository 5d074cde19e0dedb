#include "support/process/run.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <limits>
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
// empty one when the system has none to give (an older kernel, or no
// descriptor to spare), when the end is looked for every few milliseconds.
OwnedFd exit_watch(int pid) {
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return OwnedFd(fd < 0 ? -1 : static_cast<int>(fd));
}

constexpr int look_again_ms = 10;

using Clock = std::chrono::steady_clock;

// How long poll() may wait: until the deadline (rounded up, so that a wake
// is never early), for good without one; at most look_again_ms when the
// child's end is looked for.
int poll_timeout(const std::optional<Clock::time_point>& deadline, bool looking = false) {
  int timeout = -1;
  if (deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    timeout =
        static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
  }
  if (!looking) return timeout;
  return timeout < 0 ? look_again_ms : std::min(timeout, look_again_ms);
}

bool past(const std::optional<Clock::time_point>& deadline) { return deadline && Clock::now() >= *deadline; }

enum class Served { all, out_of_time };

// The child's end, when the exchange is to stop there: its exit watch, or
// without one the child itself to look at.
struct EndWatch {
  Child* child = nullptr;  // none: the exchange runs until the pipes close
  const OwnedFd* exit_watch = nullptr;
};

// Without a pipe to standard input (the child reads /dev/null) `input` is
// closed from the start and only the captures are served. Once the child
// has ended (when `end` asks for it), what the pipes hold is taken and they
// are closed, whoever else holds them. At the deadline the pipes are left as
// they are.
Result<Served> exchange(WritePipe& input, std::string_view stdin_bytes, std::array<Capture, 2>& captures,
                        const EndWatch& end, const std::optional<Clock::time_point>& deadline) {
  if (stdin_bytes.empty()) {
    input.close();
  } else if (const int error = make_nonblocking(input.native_handle()); error != 0) {
    return fail(os_error_text(error));
  }
  std::vector<char> buffer(read_chunk_size);
  const int child_exit = end.child && end.exit_watch->is_open() ? end.exit_watch->get() : -1;
  const bool looking = end.child && child_exit == -1;

  while (input.is_open() || captures[0].pipe.is_open() || captures[1].pipe.is_open()) {
    if (past(deadline)) return Served::out_of_time;
    // A closed pipe's descriptor is -1, which poll() skips.
    std::array<pollfd, 4> watched{{
        {input.native_handle(), POLLOUT, 0},
        {captures[0].pipe.native_handle(), POLLIN, 0},
        {captures[1].pipe.native_handle(), POLLIN, 0},
        {child_exit, POLLIN, 0},
    }};
    const int ready = ::poll(watched.data(), watched.size(), poll_timeout(deadline, looking));
    if (ready == -1) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (ready > 0) {
      if (watched[0].revents != 0) TRY(write_ready(input, stdin_bytes));
      for (std::size_t index = 0; index < captures.size(); ++index) {
        if (watched[index + 1].revents != 0) TRY(read_ready(captures[index], buffer));
      }
    }
    bool ended = watched[3].revents != 0;
    if (!ended && looking) {
      TRY_ASSIGN(const auto status, end.child->try_wait());
      ended = status.has_value();
    }
    if (ended) {
      input.close();
      for (Capture& capture : captures) TRY(drain_and_close(capture, buffer));
    }
  }
  return Served::all;
}

// Waits for the child's end until the deadline: through its exit watch, or,
// on a system without one, by looking every few milliseconds.
Result<Served> await_end(Child& child, const OwnedFd& exit_watch, const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return Served::all;
  while (true) {
    TRY_ASSIGN(const auto status, child.try_wait());
    if (status) return Served::all;
    if (past(deadline)) return Served::out_of_time;
    pollfd watched{exit_watch.get(), POLLIN, 0};
    if (::poll(&watched, 1, poll_timeout(deadline, !exit_watch.is_open())) == -1 && errno != EINTR)
      return fail(os_error_text(errno));
  }
}

}  // namespace

Result<Output> run_to_completion(Command command, std::string_view stdin_bytes, OutputLimits limits, ReadUntil until,
                                 std::optional<std::chrono::milliseconds> time_limit) {
  const bool null_input = command.stdin_mode == Stdio::null;
  if (null_input && !stdin_bytes.empty()) return fail("Input was given for a process that reads /dev/null.");
  if (!null_input) command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::piped;
  command.stderr_mode = Stdio::piped;
  std::optional<Clock::time_point> deadline;
  if (time_limit) deadline = Clock::now() + *time_limit;
  TRY_ASSIGN(Child child, spawn(command));

  Output output;
  const OwnedFd child_exit = until == ReadUntil::child_exit || deadline ? exit_watch(child.pid()) : OwnedFd();
  auto input = child.take_stdin();
  WritePipe input_pipe = input ? std::move(*input) : WritePipe(OwnedFd());
  std::array<Capture, 2> captures{
      Capture{std::move(*child.take_stdout()), output.stdout_bytes, limits.stdout_bytes, output.stdout_cut},
      Capture{std::move(*child.take_stderr()), output.stderr_bytes, limits.stderr_bytes, output.stderr_cut}};
  const EndWatch end = until == ReadUntil::child_exit ? EndWatch{&child, &child_exit} : EndWatch{};
  auto served = exchange(input_pipe, stdin_bytes, captures, end, deadline);
  if (served && *served == Served::all) served = await_end(child, child_exit, deadline);
  // The child alone is killed: what it started lives on, as the children of
  // any killed program do.
  if (!served) {
    (void)child.kill();
    (void)child.wait();
    return fail(served.error());
  }
  if (*served == Served::out_of_time) {
    output.timed_out = true;
    (void)child.kill();
    // What the child wrote before its end is kept; a process that inherited
    // the streams keeps them no longer open for us.
    input_pipe.close();
    std::vector<char> buffer(read_chunk_size);
    TRY_ASSIGN(output.status, child.wait());
    for (Capture& capture : captures) TRY(drain_and_close(capture, buffer));
  } else {
    TRY_ASSIGN(output.status, child.wait());
  }
  output.signal = child.ending_signal();
  return output;
}

}  // namespace support::process
