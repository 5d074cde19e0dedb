#pragma once

// Starting a program in a forked child: how spawn() starts every child,
// since posix_spawn cannot ask for the steps taken between fork and exec
// here. The child
// - leads a process group of its own, or a session of its own, so that a
//   terminal's signals (Ctrl+C) reach this program alone, which ends its
//   children in its own way;
// - gets the descriptor limit it is given (this program raises its own,
//   descriptor_limit.hpp);
// - may be tied to the thread that forked it: SIGKILL reaches it when that
//   thread ends (PR_SET_PDEATHSIG). The kernel ties the child to the thread,
//   not to the process: the end of this program in any way (SIGKILL
//   included) ends it, and so does the end of that thread alone. Callers
//   keep the thread until the child has been reaped.
// spawn() uses it; nothing else calls it.

#include <sys/resource.h>

#include <array>
#include <optional>

#include "support/result.hpp"

namespace support::process::detail {

enum class Grouping {
  own_group,    // a process group of its own in this program's session
  own_session,  // a session (and so a group) of its own, with no terminal
};

struct ForkedStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  // The descriptor each standard stream of the child is made from (all of
  // them above 2); -1 leaves this program's own.
  std::array<int, 3> streams;
  // Null: this program's current directory.
  const char* working_directory;
  bool tied_to_thread;
  Grouping grouping;
  // The child's RLIMIT_NOFILE; none keeps this program's.
  std::optional<rlimit> descriptor_limit;
};

// BLOCKING until the child has called exec. The child's process id; a
// program that cannot be started (or a working directory that cannot be
// entered) is the system's text, its child already reaped. The child's
// signal mask is empty, every signal this program handles is at its default
// in it, and SIGPIPE and SIGXFSZ are too; only the three standard streams
// reach it.
Result<int> start_forked(const ForkedStart& start);

}  // namespace support::process::detail
