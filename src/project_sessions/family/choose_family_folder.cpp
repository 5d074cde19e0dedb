/*
 * Asks the caller's user for a family folder and answers whether one was chosen. The map is held
 * only while question_for copies the path of the workspace's "family" file and the name suggested
 * from the project. family_folder_blocking then shows the dialog and records the choice on the
 * blocking pool, with no lock held. Its boolean becomes the JSON answer.
 */
#include "project_sessions/family/choose_family_folder.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include "project_sessions/active_editor_required.hpp"
#include "project_sessions/family/family_folder_blocking.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "support/tasks/with_lock.hpp"

namespace project_sessions {

namespace {

// Copied out under the lock, so the dialog job holds nothing of the map.
struct FamilyFolderQuestion {
  std::filesystem::path family_file;
  std::string suggested_name;
};

support::Result<FamilyFolderQuestion> question_for(LocalSessions& sessions, const framework::Webview& caller) {
  TRY_ASSIGN(LocalSession & session, session_for_editor(sessions, caller, active_editor_required_text));
  return FamilyFolderQuestion{session.workspace.path() / "family", suggested_family_name(session.project)};
}

}  // namespace

support::tasks::Task<support::Result<support::Json>> choose_family_folder(framework::Webview caller,
                                                                          framework::App app) {
  // Kept here until the lock is released: the map outlives this task's wait.
  CO_TRY_ASSIGN(const auto map, session_map(app));
  auto copy_question = [caller](LocalSessions& sessions) { return question_for(sessions, caller); };
  CO_TRY_ASSIGN(FamilyFolderQuestion question,
                co_await support::tasks::with_lock(app.runtime(), *map, std::move(copy_question)));

  // The lambda is mutable so the copied name and path are moved into the call instead of copied
  // again.
  auto ask = [app, question = std::move(question)]() mutable {
    return family_folder_blocking(app, std::move(question.suggested_name), std::move(question.family_file));
  };
  CO_TRY_ASSIGN(const bool chosen, co_await app.runtime().run_blocking(std::move(ask)));
  co_return support::Json(chosen);
}

}  // namespace project_sessions
