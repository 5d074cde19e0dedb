#pragma once

// Starting a program in a forked child that SIGKILL reaches when the thread
// that forked it ends (PR_SET_PDEATHSIG), which posix_spawn cannot ask for.
// spawn() uses it; nothing else calls it.
//
// The kernel ties the child to the forking thread, not to the process: the
// end of this program in any way (SIGKILL included) ends it, and so does the
// end of that thread alone. Callers keep the thread until the child has
// been reaped.

#include <array>

#include "support/result.hpp"

namespace support::process::detail {

struct TiedStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  // The descriptor each standard stream of the child is made from (all of
  // them above 2); -1 leaves this program's own.
  std::array<int, 3> streams;
  // Null: this program's current directory.
  const char* working_directory;
};

// BLOCKING until the child has called exec. The child's process id; a
// program that cannot be started (or a working directory that cannot be
// entered) is the system's text, its child already reaped. The child's
// signal mask is empty, every signal this program handles is at its default
// in it, and SIGPIPE and SIGXFSZ are too; only the three standard streams
// reach it.
Result<int> start_tied(const TiedStart& start);

}  // namespace support::process::detail
