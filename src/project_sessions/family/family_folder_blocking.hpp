#pragma once

// Where a family is to be saved: the user names a new folder in a save
// dialog, and its path is written to the session's family file, which the
// runtime reads when it saves the family (its VANTO_FAMILY_DESTINATION). No
// folder is made and the runtime hears nothing else.
//
// family_folder_blocking asks with a save dialog titled "Save Designspace
// and masters in a new folder", suggesting `suggested_name`, with no
// filter, no starting folder and no parent window (so that it outlives the
// project's window: the answer then tells that the session is gone). It
// answers false when cancelled, true once the chosen path's bytes, nothing
// before or after them, have replaced the family file's content all at once
// (a fresh file renamed over it, so the runtime never reads half a path and
// a failed write keeps the earlier choice).
//
// Errors, each leaving the family file as it was: an answer that is no path
// (FilePath::into_path's text); anything at the path, links followed (a
// broken link does not count): "Choose a new family folder."; a path that is
// not UTF-8: "Invalid folder name"; the write's operating-system text ("No
// such file or directory" once the session's workspace is gone).
//
// BLOCKS for as long as the dialog is open: run it on the blocking pool,
// holding no lock.

#include <filesystem>
#include <string>

#include "framework/app.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* family_folder_title = "Save Designspace and masters in a new folder";
inline constexpr const char* choose_new_family_folder_text = "Choose a new family folder.";
inline constexpr const char* invalid_folder_name_text = "Invalid folder name";

support::Result<bool> family_folder_blocking(framework::App app, std::string suggested_name,
                                             std::filesystem::path family_file);

// The name the dialog suggests for a project's family folder: the project's
// last component without its last extension ("Sans.ufo" gives "Sans",
// "a.b.ufo" gives "a.b"); a name without a dot, or whose only dot is its
// first byte (".hidden"), stays whole. The name is last_path_name's, so a
// path without one ("", "/", ending in "..") gives "".
// Bytes that are not UTF-8 become U+FFFD.
std::string suggested_family_name(const std::filesystem::path& project);

}  // namespace project_sessions
