#pragma once

// The cloud credential, from a run of the local runtime: "--cloud-login"
// signs in (it may wait while the user confirms in a browser),
// "--cloud-refresh" mints a new credential for the signed-in user.
//
// The run gets that one argument, /dev/null as its input, the shell's own
// environment and working folder, and a time limit (cloud_run_limits.hpp).
// It dies with the shell: its end, even by SIGKILL, kills the run, and so
// does the orderly exit when the run is started in the program's set of
// runs (cloud_runs.hpp). Every end the shell gives a run, the limit's
// included, reaches the run alone: what it started (the user's browser,
// opened by a sign-in) lives on. Its answer:
// - it could not be started, or its output not read: the system's text;
// - the limit passed first: the run is killed and reaped, and the answer is
//   timed_out_text ("The sign-in did not finish within 10 minutes.");
// - a non-zero exit: its standard error, invalid UTF-8 shown as U+FFFD and
//   trimmed of Unicode white space; when that leaves nothing, how the run
//   ended: "The sign-in ended with exit code N." or "The sign-in was
//   stopped by signal N." (the launcher shows it; a refresh's is dropped);
// - exit 0: its standard output, decoded and trimmed alike. Exactly 64
//   hexadecimal digits are the credential, in the runtime's own case; in
//   refresh mode nothing at all is an empty credential (signed out);
//   anything else is invalid_authorization_text, which never repeats the
//   output (it may hold a credential).
// Once the runtime has ended, by itself or killed, its output is taken as it
// stands and the answer comes: a browser it started may keep the inherited
// streams open long after. A run killed at the exit answers as a failed run
// (nobody reads it then).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "support/process/child_set.hpp"
#include "support/result.hpp"
#include "support/tasks/runtime.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

enum class AuthorizationMode { sign_in, refresh };

inline constexpr const char* invalid_authorization_text = "Invalid cloud authorization response";
// What is kept of each output stream; the rest is read and dropped, so a
// runtime that prints without end cannot fill the shell's memory. A standard
// output longer than this is no credential, and a standard error longer than
// this is the error cut here.
inline constexpr std::size_t login_output_limit = 64 * 1024;

// "The sign-in did not finish within <limit>.", the limit in whole minutes,
// else whole seconds, else milliseconds.
std::string timed_out_text(std::chrono::milliseconds time_limit);

// BLOCKING, for the blocking pool: the thread waits in poll() for the run,
// at most for time_limit. `runs`, when given, may end the run meanwhile
// (cloud_runs.hpp).
support::Result<std::string> cloud_login_blocking(const std::filesystem::path& runtime, AuthorizationMode mode,
                                                  std::chrono::milliseconds time_limit,
                                                  std::shared_ptr<support::process::ChildSet> runs);

// cloud_login_blocking on the blocking pool, awaited without holding a worker;
// a failure of the job itself is the task runtime's text.
support::tasks::Task<support::Result<std::string>> request_cloud_authorization(
    support::tasks::Runtime& runtime, std::filesystem::path runtime_path, AuthorizationMode mode,
    std::chrono::milliseconds time_limit, std::shared_ptr<support::process::ChildSet> runs);

}  // namespace cloud
