#pragma once

// The command remember_family: once the runtime has saved the project as a
// family into the folder that choose_family_folder recorded, the editor page
// makes the family the session's project: `original` becomes the project
// held until now and `project` the family's Designspace path (as built, not
// made canonical); the window is titled after it and its launcher page hears
// the event family-created. The runtime, the editor web view and the
// runtime's address stay as they are; the runtime hears nothing, and the
// family file is only read. Answers null.
//
// Errors: the map's poisoned lock; a caller that is not the editor of its
// window's session (active_editor_required_text); the family file's read
// (a regular file read whole as UTF-8; a FIFO or a folder there is refused
// rather than waited on; "No such file or directory" before any folder was
// chosen); a text without a folder name (invalid_family_folder_text; the
// text is not trimmed, a line break belongs to the path); no regular file,
// links followed, at the Designspace path (family_not_saved_text); then,
// with the switch made, no caller's window (the framework's text), no
// launcher page (launcher_unavailable_text; the title is set by then, its
// failure ignored) or the event's evaluation (the framework's text). A
// failure before the switch changes nothing.
//
// Threads: the UI thread, at once, holding the map to the answer. The map is
// taken with lock_serving_ui: an open_project may hold it while it waits for
// the UI thread to add its editor, and is served meanwhile.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* invalid_family_folder_text = "Invalid family folder";
inline constexpr const char* family_not_saved_text = "The family has not been saved.";

support::Result<support::Json> remember_family(const framework::Webview& caller, const framework::App& app);

// The family's Designspace in the folder `folder_text` names: the folder
// joined with "<folder name>.designspace", a "/" put between unless the text
// ends in one. The folder name is last_path_name of the text; a text
// without one ("", "/", ending in "..") gives none.
std::optional<std::filesystem::path> family_designspace_path(const std::string& folder_text);

// window.dispatchEvent(new CustomEvent('family-created',{detail:<path>})),
// the path as a compact JSON string: quotation marks, backslashes and
// characters below U+0020 escaped, everything else as it is.
std::string family_created_script(const std::filesystem::path& designspace);

}  // namespace project_sessions
