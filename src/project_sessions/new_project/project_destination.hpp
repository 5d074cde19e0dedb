#pragma once

// The launcher page's question, once the user has chosen where a new UFO is
// to be made: what is at that path now? The answer, the destination token,
// goes back unchanged with open_project to the runtime, which uses it to
// tell whether the place changed between the choice and the creation:
// - "new" when nothing is there (ENOENT), or a file stands where a folder on
//   the way should be (ENOTDIR);
// - the folder's last-write time (st_mtim of lstat) in nanoseconds since
//   1970, as decimal digits.
// Everything else is refused with its text. The path is queried exactly as
// sent: a relative one resolves against the working folder, and a link at
// its end is looked at, not followed.

#include <ctime>
#include <string>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* not_a_folder_text = "Choose a UFO folder, not a file or shortcut.";
inline constexpr const char* before_1970_text = "second time provided was later than self";

// The command body, for launcher pages; runs on the UI thread and makes one
// metadata query there.
support::Result<std::string> project_destination(const std::string& project);

// seconds × 10^9 + nanoseconds in 128-bit arithmetic, so that no time a file
// system can hold overflows; a time before 1970 is refused.
support::Result<std::string> destination_token(const struct timespec& last_write);

}  // namespace project_sessions
