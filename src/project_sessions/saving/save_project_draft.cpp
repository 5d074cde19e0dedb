#include "project_sessions/saving/save_project_draft.hpp"

#include <filesystem>
#include <utility>

#include "project_sessions/active_editor_required.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/saving/draft_save_task.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "support/tasks/with_lock.hpp"

namespace project_sessions {

namespace {


}  // namespace

support::tasks::Task<support::Result<support::Json>> save_project_draft(framework::Webview caller,
                                                                        framework::App app, std::string snapshot) {
  // Kept here until the lock is released: the map outlives this task's wait.
  const auto map = app.state<LocalSessionMap>();
  if (!map) co_return support::fail("the session map is missing");
  auto copy_project = [&caller](LocalSessions& sessions) -> support::Result<std::filesystem::path> {
    TRY_ASSIGN(const LocalSession& session, session_for_editor(sessions, caller, active_editor_required_text));
    return session.project;
  };
  CO_TRY_ASSIGN(auto found, co_await support::tasks::with_lock(app.runtime(), *map, std::move(copy_project)));
  CO_TRY_ASSIGN(auto project, std::move(found));

  // Named first: GCC 12 loses a closure with non-trivial captures that is
  // built inside a co_await operand.
  auto save = [app, project = std::move(project), snapshot = std::move(snapshot)] {
    return draft_save_task(app, project, snapshot);
  };
  auto saved = co_await app.runtime().run_blocking(std::move(save));
  if (!saved) co_return support::fail(saved.error());
  CO_TRY_ASSIGN(const bool written, std::move(*saved));
  co_return support::Json(written);
}

}  // namespace project_sessions
