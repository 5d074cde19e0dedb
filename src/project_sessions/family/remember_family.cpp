/*
 * Reads the folder path that the family dialog wrote into the workspace and derives the family's
 * Designspace path from it. With the map locked and the caller checked as its session's editor, it
 * swaps the session's project for that Designspace and tells the window. Every check that can fail
 * without side effects comes before `original` and `project` change.
 */
#include "project_sessions/family/remember_family.hpp"

#include <sys/stat.h>

#include <string_view>
#include <utility>

#include "framework/ui_lock.hpp"
#include "project_sessions/active_editor_required.hpp"
#include "project_sessions/close_project.hpp"
#include "project_sessions/family/path_names.hpp"
#include "project_sessions/file_metadata.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "project_windows/project_window_title.hpp"
#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;

// The path that the choice wrote is at most a few kilobytes; anything much
// larger is not a family file.
constexpr std::size_t family_file_limit = 1024 * 1024;

support::Result<std::string> read_family_file(const fs::path& workspace) {
  TRY_ASSIGN(std::string bytes, support::files::read_regular_file(workspace / "family", family_file_limit));
  return support::text::require_utf8(std::move(bytes));
}

bool regular_file_at(const fs::path& path) {
  const auto metadata = followed_metadata(path);
  // A failed stat counts as no file, and so does a folder or any other non-regular type.
  return metadata && S_ISREG(metadata->st_mode);
}

}  // namespace

std::optional<fs::path> family_designspace_path(const std::string& folder_text) {
  const std::string_view name = last_path_name(folder_text);
  if (name.empty()) return std::nullopt;
  std::string path = folder_text;
  // "/x/Fam" and "/x/Fam/" both give "/x/Fam/Fam.designspace". "/x/Fam/." gives
  // "/x/Fam/./Fam.designspace".
  if (!path.ends_with('/')) path += '/';
  path.append(name);
  path += ".designspace";
  return fs::path(std::move(path));
}

std::string family_created_script(const fs::path& designspace) {
  // dump_json quotes and escapes the path, so it enters the script as a string literal.
  return "window.dispatchEvent(new CustomEvent('family-created',{detail:" +
         support::dump_json(support::Json(designspace.native())) + "}))";
}

support::Result<support::Json> remember_family(const framework::Webview& caller, const framework::App& app) {
  TRY_ASSIGN(const auto map, session_map(app));
  TRY_ASSIGN(auto sessions, framework::lock_serving_ui(app, *map));
  TRY_ASSIGN(LocalSession & session, session_for_editor(*sessions, caller, active_editor_required_text));

  TRY_ASSIGN(const std::string folder, read_family_file(session.workspace.path()));
  const auto designspace = family_designspace_path(folder);
  if (!designspace) return support::fail(invalid_family_folder_text);
  if (!regular_file_at(*designspace)) return support::fail(family_not_saved_text);

  // The old project must be saved into `original` before `project` is overwritten.
  session.original = session.project;
  session.project = *designspace;

  TRY_ASSIGN(const framework::Window window, caller.window());
  (void)window.set_title(project_windows::project_window_title(app, *designspace));
  // The launcher page is found by the window's label, the same label that keys the session map.
  const auto launcher = app.webview(window.label());
  if (!launcher) return support::fail(launcher_unavailable_text);
  TRY(launcher->eval(family_created_script(*designspace)));
  return support::Json(nullptr);
}

}  // namespace project_sessions
