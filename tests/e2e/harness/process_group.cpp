/*
 * Starts a program with posix_spawn as the leader of a new process group and owns its pid and the
 * parent's pipe ends. start() gathers spawn actions and attributes in a SpawnSetup whose
 * destructor closes every pipe end not moved into the returned ProcessGroup. Signals reach the
 * whole group through the negative pid. wait_for_exit caches the leader's status, so stop() and
 * release() after an exit return at once. A moved-from object holds pid -1, so its release()
 * leaves the group alone. find_program resolves names against PATH.
 */
#include "process_group.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "support/process/write_signals.hpp"

namespace e2e {

namespace {

std::string os_error(const std::string& what, int error) { return what + ": " + std::system_category().message(error); }

// Example: exit(3) gives 3, death by SIGKILL (9) gives 137, and any other status gives -1.
int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Resetting to -1 keeps a second call, as release() after close_stdin(), from closing a reused
// descriptor number.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Owns what start() sets up until the child runs.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  int stdin_pipe[2] = {-1, -1};
  int stdout_pipe[2] = {-1, -1};

  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  // Runs on every return from start(); ends moved into the ProcessGroup were set to -1 first, so
  // only the child's ends and those of a failed setup are closed here.
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int* fd : {&stdin_pipe[0], &stdin_pipe[1], &stdout_pipe[0], &stdout_pipe[1]}) close_fd(*fd);
  }
};

}  // namespace

support::Result<ProcessGroup> ProcessGroup::start(const Launch& launch) {
  SpawnSetup setup;
  if (launch.pipe_stdin) {
    // O_CLOEXEC keeps both ends out of the child; the dup2 action gives it a copy on 0 without
    // that flag.
    if (::pipe2(setup.stdin_pipe, O_CLOEXEC) != 0) return support::fail(os_error("pipe", errno));
    posix_spawn_file_actions_adddup2(&setup.actions, setup.stdin_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (launch.pipe_stdout) {
    if (::pipe2(setup.stdout_pipe, O_CLOEXEC) != 0) return support::fail(os_error("pipe", errno));
    posix_spawn_file_actions_adddup2(&setup.actions, setup.stdout_pipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string stderr_path = launch.stderr_file ? launch.stderr_file->string() : "/dev/null";
  // O_TRUNC makes each start overwrite the log, so a restarted program's log shows only its last
  // run.
  posix_spawn_file_actions_addopen(&setup.actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so these dup2s and closes override the 0, 1 and 2 set
  // above.
  for (const auto& [ours, theirs] : launch.handed_over) posix_spawn_file_actions_adddup2(&setup.actions, ours, theirs);
  for (const int fd : launch.closed) posix_spawn_file_actions_addclose(&setup.actions, fd);
  // Group 0 makes the child leader of a group numbered by its own pid, which kill(-pid_) relies
  // on; its mask is emptied and the signals add_write_signals adds get their default action,
  // whatever this process blocks or ignores.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  support::process::add_write_signals(defaults);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

  const std::string program = launch.program.string();
  // argv[0] is the program path; both arrays end in the null pointer posix_spawn needs, and the
  // child's environment is exactly launch.environment.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : launch.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns the error number rather than setting errno.
  if (int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
      error != 0) {
    return support::fail(os_error("could not start " + program, error));
  }
  // Only the parent's ends move out; exchange leaves -1 behind so SpawnSetup keeps them open. A
  // pipe not asked for gives -1 here.
  ProcessGroup group(pid, std::exchange(setup.stdin_pipe[1], -1), std::exchange(setup.stdout_pipe[0], -1));
  return group;
}

ProcessGroup::ProcessGroup(ProcessGroup&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdin_fd_(std::exchange(other.stdin_fd_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      status_(other.status_) {}

ProcessGroup& ProcessGroup::operator=(ProcessGroup&& other) noexcept {
  if (this != &other) {
    // Ends and reaps the group this object held before taking the other's.
    release();
    pid_ = std::exchange(other.pid_, -1);
    stdin_fd_ = std::exchange(other.stdin_fd_, -1);
    stdout_fd_ = std::exchange(other.stdout_fd_, -1);
    status_ = other.status_;
  }
  return *this;
}

ProcessGroup::~ProcessGroup() { release(); }

// With pid_ already -1, as after a move, it only closes descriptors, which are -1 as well.
void ProcessGroup::release() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    (void)wait_for_exit(std::chrono::milliseconds(5000));
  }
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  pid_ = -1;
}

support::Status ProcessGroup::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(stdin_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return support::fail(os_error("write to the child", errno));
    }
    // Partial writes advance the view and the loop writes the rest; EINTR retries.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return support::ok();
}

void ProcessGroup::close_stdin() { close_fd(stdin_fd_); }

// Polls waitpid with WNOHANG every 20 ms until the deadline; a zero timeout checks once. The
// stored status means the leader is reaped once and later calls repeat that value.
std::optional<int> ProcessGroup::wait_for_exit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = exit_status(status);
      return status_;
    }
    // Any waitpid error other than EINTR gives none, as does the deadline.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ProcessGroup::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  // SIGKILL follows only when the leader outlives the grace period; the next wait reaps it.
  if (!wait_for_exit(grace)) ::kill(-pid_, SIGKILL);
  (void)wait_for_exit(std::chrono::milliseconds(5000));
  // Members of the group that outlived the leader go too.
  ::kill(-pid_, SIGKILL);
}

// Tries PATH entries in order and returns the first executable match; an unset PATH uses a fixed
// list. Example: "/a::/b" tries /a/name, then the empty entry yields a bare name with an empty
// parent, which is skipped, then /b/name.
support::Result<std::filesystem::path> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // <= lets an empty entry after a trailing ':' be visited; end + 1 past the size ends the loop.
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate = std::filesystem::path(directories.substr(start, end - start)) / name;
    if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return support::fail(name + " was not found on PATH: run scripts/setup to install the e2e test tools");
}

}  // namespace e2e
