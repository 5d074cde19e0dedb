/*
 * Reads the new workspace's masters once, then each open session's list in map order. It fails at
 * the first master that equals a session's project or any master that session lists.
 */
#include "project_sessions/family/master_conflicts.hpp"

#include <algorithm>

#include "project_sessions/family/sources_json.hpp"
#include "support/files/path_compare.hpp"

namespace project_sessions {

namespace {

// Compares the native byte strings through support::files::paths_equal rather than
// std::filesystem::path's own equality.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return support::files::paths_equal(a.native(), b.native());
}

}  // namespace

support::Status check_master_conflicts(const std::filesystem::path& new_workspace, const LocalSessions& sessions) {
  TRY_ASSIGN(const Sources ours, read_sources_json(new_workspace));
  for (const auto& [label, session] : sessions) {
    TRY_ASSIGN(const Sources theirs, read_sources_json(session.workspace.path()));
    for (const auto& master : ours) {
      const bool taken =
          same_path(master.path, session.project) ||
          std::ranges::any_of(theirs, [&](const SourceEntry& entry) { return same_path(master.path, entry.path); });
      // Returns at the first match, so later sessions' lists are never read.
      if (taken) return support::fail(master_open_elsewhere_text);
    }
  }
  return support::ok();
}

}  // namespace project_sessions
