#include "support/process/child.hpp"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "support/os_error.hpp"
#include "support/process/child_set.hpp"

namespace support::process {
namespace {

struct Ending {
  int status;
  std::optional<int> signal;
};

Ending ending_from(int wait_status) {
  if (WIFSIGNALED(wait_status)) return {.status = 128 + WTERMSIG(wait_status), .signal = WTERMSIG(wait_status)};
  return {.status = WEXITSTATUS(wait_status), .signal = std::nullopt};
}

// waitpid for one child; none while it still runs (with WNOHANG).
Result<std::optional<Ending>> reap(pid_t pid, int options) {
  while (true) {
    int wait_status = 0;
    const pid_t reaped = ::waitpid(pid, &wait_status, options);
    if (reaped == pid) return std::optional<Ending>(ending_from(wait_status));
    if (reaped == 0) return std::optional<Ending>();
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

void reap_in_background(pid_t pid) noexcept {
  try {
    std::thread([pid] {
      int ignored = 0;
      while (::waitpid(pid, &ignored, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread to spare the child stays a zombie until this program
    // ends; killing it instead would be worse.
  }
}

std::string moved_from_text() { return "This process handle no longer refers to a process."; }

}  // namespace

struct Child::State {
  State(pid_t child_pid, std::optional<WritePipe> stdin_end, std::optional<ReadPipe> stdout_end,
        std::optional<ReadPipe> stderr_end)
      : pid(child_pid),
        stdin_pipe(std::move(stdin_end)),
        stdout_pipe(std::move(stdout_end)),
        stderr_pipe(std::move(stderr_end)) {}

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ~State() {
    if (set) set->remove(this);
    if (!exit_status) reap_in_background(pid);
  }

  const pid_t pid;
  // The set that may end this child; set once, by spawn.
  std::shared_ptr<ChildSet> set;
  // Guards everything below. The process is reaped only while it is held,
  // and exit_status is set at the same time, so kill() under the lock never
  // signals a process id that has been released.
  std::mutex mutex;
  std::optional<int> exit_status;
  std::optional<int> ending_signal;
  std::optional<WritePipe> stdin_pipe;
  std::optional<ReadPipe> stdout_pipe;
  std::optional<ReadPipe> stderr_pipe;
};

Child::Child(int pid, std::optional<WritePipe> stdin_pipe, std::optional<ReadPipe> stdout_pipe,
             std::optional<ReadPipe> stderr_pipe)
    : pid_(pid),
      state_(std::make_unique<State>(pid, std::move(stdin_pipe), std::move(stdout_pipe), std::move(stderr_pipe))) {}

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)), state_(std::move(other.state_)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    pid_ = std::exchange(other.pid_, -1);
    state_ = std::move(other.state_);
  }
  return *this;
}

Child::~Child() = default;

std::optional<WritePipe> Child::take_stdin() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->stdin_pipe, std::nullopt);
}

std::optional<ReadPipe> Child::take_stdout() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->stdout_pipe, std::nullopt);
}

std::optional<ReadPipe> Child::take_stderr() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->stderr_pipe, std::nullopt);
}

Result<std::optional<int>> Child::try_wait() {
  if (!state_) return fail(moved_from_text());
  std::lock_guard lock(state_->mutex);
  if (state_->exit_status) return state_->exit_status;
  TRY_ASSIGN(const auto ended, reap(state_->pid, WNOHANG));
  if (!ended) return std::optional<int>();
  state_->exit_status = ended->status;
  state_->ending_signal = ended->signal;
  return state_->exit_status;
}

Result<int> Child::wait() {
  if (!state_) return fail(moved_from_text());
  // Wait for the end without reaping and without the lock, so that try_wait
  // and kill on other threads keep answering at once meanwhile; the reaping
  // itself happens under the lock like everywhere else.
  while (true) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->exit_status) return *state_->exit_status;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) == 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    // Another thread's try_wait may have reaped it in between.
    std::lock_guard lock(state_->mutex);
    if (state_->exit_status) return *state_->exit_status;
    return fail(os_error_text(error));
  }
  std::lock_guard lock(state_->mutex);
  if (state_->exit_status) return *state_->exit_status;
  // It has ended, so this does not block.
  TRY_ASSIGN(const auto ended, reap(state_->pid, 0));
  if (!ended) return -1;
  state_->exit_status = ended->status;
  state_->ending_signal = ended->signal;
  return ended->status;
}

std::optional<int> Child::ending_signal() const {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  return state_->ending_signal;
}

Status Child::kill() {
  if (!state_) return fail(moved_from_text());
  return kill_of(*state_);
}

void Child::join(std::shared_ptr<ChildSet> set) {
  ChildSet& joined = *set;
  state_->set = std::move(set);
  if (!joined.add(state_.get())) (void)kill();
}

Status Child::kill_of(State& state) {
  std::lock_guard lock(state.mutex);
  if (state.exit_status) return ok();
  // Until it is reaped the process id is still this child's (perhaps a
  // zombie, which takes the signal harmlessly).
  if (::kill(state.pid, SIGKILL) == -1) return fail(os_error_text(errno));
  return ok();
}

}  // namespace support::process
