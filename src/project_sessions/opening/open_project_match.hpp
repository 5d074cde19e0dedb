#pragma once

// Whether a path is open already, and where: as the project of an open
// session, or as one of the masters its family lists in sources.json.
//
// Sessions are looked at one at a time in the map's order; the first that
// matches ends the scan. Within a session the masters come first, in their
// file's order, so a path that is both a master and the project itself gives
// the master's name. Every session reached before a match has its
// sources.json read, and the first one that cannot be read (its error text)
// ends the scan, even when a later session would have matched. Paths are
// compared by their components (support::files::paths_equal), nothing
// resolved.
//
// Runs under the caller's lock on the map; blocks on the file system.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/labels.hpp"
#include "project_sessions/local_session.hpp"
#include "support/result.hpp"

namespace project_sessions {

struct OpenProjectMatch {
  framework::Label editor_label;
  // The key of the first master whose path matched; none when the session's
  // own project did.
  std::optional<std::string> master;
};

support::Result<std::optional<OpenProjectMatch>> find_open_project(const LocalSessions& sessions,
                                                                   const std::filesystem::path& project);

}  // namespace project_sessions
