#pragma once

// One master must not be open in two projects at once. Once a new project's
// runtime has announced itself, the masters it lists in its workspace's
// sources.json are compared with every other open project: with its own
// project path and with every master its sources.json lists. Paths are
// compared by their components (support::files::paths_equal), keys not at
// all. The new project's session is not in the map yet.
//
// Every open project's sources.json is read, also when the new project lists
// no masters, so a broken one fails the check with its error text. Runs
// under the caller's lock on the map; blocks on the file system.

#include <filesystem>

#include "project_sessions/local_session.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* master_open_elsewhere_text =
    "A master is already open in another project. Close that document before opening the family.";

support::Status check_master_conflicts(const std::filesystem::path& new_workspace, const LocalSessions& sessions);

}  // namespace project_sessions
