/*
 * Carries a duplication from the editor page to the copy's window in three awaited steps. Under
 * the session map's lock, only the project path, the runtime address and the workspace path are
 * copied into a DuplicateSource. The save dialog then runs on the blocking pool, and a cancel ends
 * with null. Last, duplicate_to also runs on the blocking pool: it checks the destination, puts it
 * in a ticket, asks the runtime for the copy and opens a launcher window on it.
 */
#include "project_sessions/duplication/duplicate_project.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "framework/dialogs/dialogs.hpp"
#include "project_sessions/duplication/duplicate_destination.hpp"
#include "project_sessions/duplication/duplicate_request.hpp"
#include "project_sessions/duplication/duplicate_ticket.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "project_windows/launcher_window.hpp"
#include "support/tasks/with_lock.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;
namespace dialogs = framework::dialogs;

// What a duplication needs of its session, copied while the map is held.
struct DuplicateSource {
  // Its extension decides whether the copy is opened as a family, through its Designspace file.
  fs::path project;
  support::url::Url address;
  // Where the ticket file is created; a session closed after the copy was taken leaves this path
  // pointing at nothing.
  fs::path workspace;
};

// Runs while the map is held, so it only copies values out. It fails with
// local_editor_required_text when the caller is not its window's session's editor.
support::Result<DuplicateSource> copy_source(LocalSessions& sessions, const framework::Webview& caller) {
  TRY_ASSIGN(LocalSession & session, session_for_editor(sessions, caller, local_editor_required_text));
  return DuplicateSource{session.project, session.address, session.workspace.path()};
}

// An error while checking, such as a folder that cannot be read, is swallowed here and counts as
// no entry.
bool exists_following_links(const fs::path& path) {
  std::error_code unknown;
  return fs::exists(path, unknown);
}

// Everything after the dialog, on the blocking pool. The ticket lives in
// this frame: whichever way it is left, the ticket goes with it, after the
// window has opened on success.
support::Status duplicate_to(const framework::App& app, const DuplicateSource& source, const std::string& revision,
                             const dialogs::FilePath& chosen) {
  TRY_ASSIGN(const fs::path destination, chosen.into_path());
  // Checked before the ticket exists, so refusing an existing destination never creates a file in
  // the workspace.
  if (exists_following_links(destination)) return support::fail(duplicate_exists_text);
  TRY_ASSIGN(DuplicateTicket ticket, DuplicateTicket::create(source.workspace));
  // The ticket already exists here, so this failure still deletes it when the frame is left.
  if (!support::text::is_valid_utf8(destination.native())) return support::fail(unsupported_destination_text);
  TRY(ticket.write(destination.native()));
  TRY_ASSIGN(const std::string ticket_name, ticket.name());
  // The ticket is still open and present while the runtime reads it during this exchange.
  TRY(request_duplicate(source.address, revision, ticket_name));
  // A failure from here on leaves the runtime's finished copy on disk.
  TRY_ASSIGN(const fs::path copy, duplicate_project_path(destination, is_family_project(source.project)));
  if (auto opened = project_windows::open_launcher_window(app, std::nullopt, copy); !opened) {
    return support::fail("The copy was saved at " + copy.string() + ". Could not open its window: " + opened.error());
  }
  return support::ok();
}

}  // namespace

support::tasks::Task<support::Result<support::Json>> duplicate_project(framework::Webview caller, framework::App app,
                                                                       std::string revision) {
  // Kept here until the lock is released: the map outlives this task's wait.
  CO_TRY_ASSIGN(const auto map, session_map(app));
  auto copy = [caller](LocalSessions& sessions) { return copy_source(sessions, caller); };
  CO_TRY_ASSIGN(const DuplicateSource source, co_await support::tasks::with_lock(app.runtime(), *map, std::move(copy)));

  CO_TRY_ASSIGN(const fs::path start_folder, duplicate_start_folder(source.project));
  // The options are built once, here, so the blocking job only shows a ready dialog.
  auto ask = [app, options = duplicate_dialog(start_folder, duplicate_file_name(source.project))] {
    return app.dialogs().save_file(options);
  };
  CO_TRY_ASSIGN(const std::optional<dialogs::FilePath> chosen, co_await app.runtime().run_blocking(std::move(ask)));
  // No path means the dialog was cancelled: nothing is done.
  if (!chosen) co_return support::Json(nullptr);

  // Everything is captured by copy, so the job reads nothing that belongs to this frame.
  auto duplicate = [app, source, revision = std::move(revision), chosen = *chosen] {
    return duplicate_to(app, source, revision, chosen);
  };
  CO_TRY(co_await app.runtime().run_blocking(std::move(duplicate)));
  co_return support::Json(nullptr);
}

}  // namespace project_sessions
