/*
 * Copies the caller's session's `original` out while holding the map's lock. Once the lock is
 * released, it opens that project in a new launcher window.
 */
#include "project_sessions/family/open_original.hpp"

#include <filesystem>
#include <utility>

#include "project_sessions/local_session.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "project_windows/launcher_window.hpp"
#include "support/tasks/with_lock.hpp"

namespace project_sessions {

namespace {

support::Result<std::filesystem::path> copy_of_original(LocalSessions& sessions, const framework::Webview& caller) {
  // original_unavailable_text is passed as the refusal for a missing session or a non-editor
  // caller, so those refusals read like a missing original.
  TRY_ASSIGN(const LocalSession& session, session_for_editor(sessions, caller, original_unavailable_text));
  if (!session.original) return support::fail(original_unavailable_text);
  return *session.original;
}

}  // namespace

support::tasks::Task<support::Result<support::Json>> open_original(framework::Webview caller, framework::App app) {
  // Kept here until the lock is released: the map outlives this task's wait.
  CO_TRY_ASSIGN(const auto map, session_map(app));
  // The Webview is captured by value, so the closure holds its own handle while the task waits for
  // the lock.
  auto copy = [caller](LocalSessions& sessions) { return copy_of_original(sessions, caller); };
  CO_TRY_ASSIGN(std::filesystem::path original,
                co_await support::tasks::with_lock(app.runtime(), *map, std::move(copy)));
  CO_TRY(project_windows::open_launcher_window(app, std::nullopt, std::move(original)));
  co_return support::Json(nullptr);
}

}  // namespace project_sessions
