/*
 * Looks for a path among the open sessions, checking each session's listed masters before its own
 * project. A hit gives the editor label, with the master's key or without one for the project
 * itself.
 */
#include "project_sessions/opening/open_project_match.hpp"

#include "project_sessions/family/sources_json.hpp"
#include "support/files/path_compare.hpp"

namespace project_sessions {

namespace {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return support::files::paths_equal(a.native(), b.native());
}

}  // namespace

support::Result<std::optional<OpenProjectMatch>> find_open_project(const LocalSessions& sessions,
                                                                   const std::filesystem::path& project) {
  for (const auto& [window, session] : sessions) {
    // TRY_ASSIGN returns the read error to the caller at once, so no later session is looked at.
    TRY_ASSIGN(const Sources masters, read_sources_json(session.workspace.path()));
    for (const SourceEntry& master : masters) {
      if (same_path(master.path, project)) return OpenProjectMatch{session.editor_label, master.key};
    }
    if (same_path(session.project, project)) return OpenProjectMatch{session.editor_label, std::nullopt};
  }
  // A successful result holding no match means no session has the path open.
  return std::optional<OpenProjectMatch>();
}

}  // namespace project_sessions
