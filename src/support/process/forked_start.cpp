#include "support/process/forked_start.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "support/os_error.hpp"
#include "support/process/owned_fd.hpp"
#include "support/process/write_signals.hpp"

namespace support::process::detail {
namespace {

// Between fork and exec the child shares the state of threads that no
// longer exist in it (a lock held by one stays held): only system calls
// happen there, everything they need prepared beforehand.
struct ChildPlan {
  const ForkedStart& start;
  pid_t parent;
  int report_fd;   // close-on-exec; carries an error number when exec is not reached
  int highest_fd;  // the last descriptor the loop of last resort closes
  sigset_t write_signals;
};

[[noreturn]] void report_and_exit(int report_fd, int error_number) {
  // Nothing can be done about a failed report: the parent then takes the
  // child for started, and its exit code 127 says otherwise.
  (void)!::write(report_fd, &error_number, sizeof error_number);
  ::_exit(127);
}

// An entry as getdents64 writes it.
struct DirectoryEntry {
  std::uint64_t inode;
  std::int64_t next_offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// The descriptor an entry of /proc/self/fd names; -1 for "." and "..".
int descriptor_named(const char* name) {
  int fd = 0;
  int digits = 0;
  for (; *name >= '0' && *name <= '9' && digits < 9; ++name, ++digits) fd = fd * 10 + (*name - '0');
  return digits > 0 && *name == '\0' ? fd : -1;
}

// Closes the descriptors /proc/self/fd lists, above the standard streams,
// except `kept`; false when the listing cannot be read (no /proc), some of
// them perhaps closed by then.
bool close_listed_descriptors(int kept) {
  const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  // The kernel lists a process's descriptors by number, so closing them
  // while reading skips none.
  alignas(DirectoryEntry) char entries[4096];
  bool listed = true;
  for (;;) {
    const long count = ::syscall(SYS_getdents64, listing, entries, sizeof entries);
    if (count <= 0) {
      listed = count == 0;
      break;
    }
    for (long at = 0; at < count;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(entries + at);
      at += entry->length;
      const int fd = descriptor_named(entry->name);
      if (fd > STDERR_FILENO && fd != kept && fd != listing) ::close(fd);
    }
  }
  ::close(listing);
  return listed;
}

void close_above_standard_streams_except(int kept, int highest_fd) {
  const auto close_range = [](unsigned first, unsigned last) {
    return first > last ? 0 : ::syscall(SYS_close_range, first, last, 0);
  };
  const unsigned first = STDERR_FILENO + 1;
  const unsigned keep = static_cast<unsigned>(kept);
  if (close_range(first, keep - 1) == 0 && close_range(keep + 1, ~0U) == 0) return;
  // Without close_range (kernels before 5.9, or a sandbox that refuses it)
  // the descriptors that exist are closed one by one. A loop over every
  // number this program may open would take a million closes or more under
  // its raised limit, at each start.
  if (close_listed_descriptors(kept)) return;
  // Without /proc either, the loop ends below the child's own limit; a
  // descriptor only this program's raised limit allowed is left to
  // close-on-exec, which this program sets on every descriptor it opens.
  for (int fd = STDERR_FILENO + 1; fd <= highest_fd; ++fd) {
    if (fd != kept) ::close(fd);
  }
}

// Signals stay blocked (the parent blocked them all before forking) until
// every handler of this program is gone from the child.
void default_signal_actions(const sigset_t& write_signals) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current {};
    // Fails for SIGKILL, SIGSTOP and the C library's own signals: left alone.
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    const bool handled = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    if (handled || sigismember(&write_signals, signal_number) == 1) {
      (void)::sigaction(signal_number, &default_action, nullptr);
    }
  }
}

[[noreturn]] void become_program(const ChildPlan& plan) {
  const ForkedStart& start = plan.start;
  if (start.tied_to_thread) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(plan.report_fd, errno);
    // The forking thread may have ended before the tie was made; then the
    // child belongs to another process by now and nobody reads the report.
    if (::getppid() != plan.parent) ::_exit(127);
  }
  const int grouped = start.grouping == Grouping::own_session ? ::setsid() : ::setpgid(0, 0);
  if (grouped == -1) report_and_exit(plan.report_fd, errno);
  default_signal_actions(plan.write_signals);
  for (int stream = 0; stream < 3; ++stream) {
    const int source = start.streams[static_cast<std::size_t>(stream)];
    if (source >= 0 && ::dup2(source, stream) == -1) report_and_exit(plan.report_fd, errno);
  }
  if (start.working_directory != nullptr && ::chdir(start.working_directory) == -1) {
    report_and_exit(plan.report_fd, errno);
  }
  close_above_standard_streams_except(plan.report_fd, plan.highest_fd);
  if (start.descriptor_limit && ::setrlimit(RLIMIT_NOFILE, &*start.descriptor_limit) != 0) {
    report_and_exit(plan.report_fd, errno);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(start.program, start.argv, start.envp);
  report_and_exit(plan.report_fd, errno);
}

// The highest descriptor the child may have under its soft limit.
int highest_descriptor(const ForkedStart& start) {
  rlimit limit{};
  if (start.descriptor_limit) {
    limit = *start.descriptor_limit;
  } else if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 65535;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return 65535;
  return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur, 1, 1 << 20)) - 1;
}

// With this program's own standard streams closed, a new descriptor could
// be 0, 1 or 2, and the child's dup2 onto its streams would overwrite it.
Result<OwnedFd> above_standard_streams(OwnedFd fd) {
  if (fd.get() > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved == -1) return fail(os_error_text(errno));
  return OwnedFd(moved);
}

// The error number the child reported, or none once exec has closed the
// report pipe.
Result<std::optional<int>> read_report(const OwnedFd& report) {
  int error_number = 0;
  std::size_t received = 0;
  auto* bytes = reinterpret_cast<char*>(&error_number);
  while (received < sizeof error_number) {
    const ssize_t count = ::read(report.get(), bytes + received, sizeof error_number - received);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    received += static_cast<std::size_t>(count);
  }
  if (received < sizeof error_number) return std::optional<int>();
  return std::optional<int>(error_number);
}

void reap(pid_t pid) {
  int ignored = 0;
  while (::waitpid(pid, &ignored, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace

Result<int> start_forked(const ForkedStart& start) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) == -1) return fail(os_error_text(errno));
  OwnedFd report_read(ends[0]);
  TRY_ASSIGN(OwnedFd report_write, above_standard_streams(OwnedFd(ends[1])));

  ChildPlan plan{.start = start,
                 .parent = ::getpid(),
                 .report_fd = report_write.get(),
                 .highest_fd = highest_descriptor(start),
                 .write_signals = {}};
  sigemptyset(&plan.write_signals);
  add_write_signals(plan.write_signals);
  // No handler of this program may run in the child before exec.
  sigset_t all;
  sigfillset(&all);
  sigset_t saved;
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t pid = ::fork();
  if (pid == 0) become_program(plan);
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  report_write.close();
  if (pid == -1) return fail(os_error_text(fork_error));

  auto reported = read_report(report_read);
  if (!reported) {
    // Without the report the start cannot be told apart from a failure.
    ::kill(pid, SIGKILL);
    reap(pid);
    return fail(reported.error());
  }
  if (*reported) {
    reap(pid);
    return fail(os_error_text(**reported));
  }
  return static_cast<int>(pid);
}

}  // namespace support::process::detail
