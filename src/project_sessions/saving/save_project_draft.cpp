/*
 * Copies the calling editor's project path out of the session map under its lock. It then runs
 * draft_save_blocking on the blocking pool with that path and the snapshot, and answers whether
 * the draft was written.
 */
#include "project_sessions/saving/save_project_draft.hpp"

#include <filesystem>
#include <utility>

#include "project_sessions/active_editor_required.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/saving/draft_save_blocking.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "support/tasks/with_lock.hpp"

namespace project_sessions {

namespace {}  // namespace

support::tasks::Task<support::Result<support::Json>> save_project_draft(framework::Webview caller, framework::App app,
                                                                        std::string snapshot) {
  // Kept here until the lock is released: the map outlives this task's wait.
  CO_TRY_ASSIGN(const auto map, session_map(app));
  // Returns the path by value, so nothing the lock guards is used once with_lock returns.
  auto copy_project = [&caller](LocalSessions& sessions) -> support::Result<std::filesystem::path> {
    TRY_ASSIGN(const LocalSession& session, session_for_editor(sessions, caller, active_editor_required_text));
    return session.project;
  };
  CO_TRY_ASSIGN(auto project, co_await support::tasks::with_lock(app.runtime(), *map, std::move(copy_project)));

  auto save = [app, project = std::move(project), snapshot = std::move(snapshot)] {
    return draft_save_blocking(app, project, snapshot);
  };
  CO_TRY_ASSIGN(const bool written, co_await app.runtime().run_blocking(std::move(save)));
  // false means the user cancelled. Errors have already returned through CO_TRY_ASSIGN.
  co_return support::Json(written);
}

}  // namespace project_sessions
