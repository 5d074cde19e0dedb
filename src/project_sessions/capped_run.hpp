#pragma once

// Runs a short-lived child to its end while keeping only a bounded part of
// what it prints: the first `keep` bytes of standard output. The rest of
// standard output and all of standard error are read and thrown away. Both
// pipes are served together, so the child never stalls on a full pipe, and a
// child that floods its output costs this program no more than `keep` bytes.
//
// Standard input is as the command asks (a pipe asked for is closed at once,
// so the child reads end of file); both output streams are piped whatever the
// command says. BLOCKING until both output pipes have closed and the child
// has ended, with no time limit. A child that cannot be started gives the
// operating system's text ("No such file or directory"); after a failed read
// the child is killed and reaped and the failure's text is the answer.

#include <cstddef>
#include <string>

#include "support/process/command.hpp"
#include "support/result.hpp"

namespace project_sessions {

struct CappedOutput {
  int status = 0;            // as Child::wait gives it: exit code, or 128 + signal
  std::string stdout_bytes;  // at most `keep` bytes, the first ones written
  bool stdout_cut = false;   // standard output held more than was kept
};

support::Result<CappedOutput> run_keeping_stdout(support::process::Command command, std::size_t keep);

}  // namespace project_sessions
