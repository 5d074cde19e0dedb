#pragma once

// The command remember_family: once the runtime has saved the project as a
// family into the folder that choose_family_folder recorded, the editor page
// makes the family the session's project. The runtime, the editor web view
// and the runtime's address stay as they are; the runtime hears nothing.
//
// In this order, the first failure answering:
//  1. the map's poisoned lock: its text;
//  2. a caller that is not the editor of its window's session
//     (session_for_editor): "Active editor required";
//  3. the workspace's family file read whole as UTF-8 (a regular file; a
//     FIFO or a folder there is refused rather than waited on): the read's
//     text ("No such file or directory" before any folder was chosen,
//     "stream did not contain valid UTF-8");
//  4. the text, untrimmed (a line break belongs to the path), has no folder
//     name (family_designspace_path): "Invalid family folder";
//  5. no regular file, links followed, at the Designspace path: "The family
//     has not been saved.";
//  6. `original` becomes the project held until now and `project` the
//     Designspace path, as built, not made canonical;
//  7. the window of the caller titled project_window_title of it (a failure
//     ignored);
//  8. the window's launcher page (the web view labelled like the window):
//     "Launcher unavailable";
//  9. family_created_script evaluated in it: the framework's text.
// Answers null. Failures in steps 1 to 5 change nothing; those in 8 and 9
// keep the switch and the title. The family file is only read.
//
// Threads: the UI thread, at once, holding the map from step 1 to the answer.
// The map is taken with lock_serving_ui: an open_project may hold it while it
// waits for the UI thread to add its editor, and is served meanwhile.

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
