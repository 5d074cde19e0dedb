#pragma once

// Which paths may be opened or created as a local project, and the form in
// which the session records them. Checked in this order, the first answer
// ending the check:
// 1. an absolute path to an existing regular file (links followed) whose
//    extension is "designspace": its canonical path;
// 2. a relative path, or one whose extension is not "ufo" (ASCII letter case
//    ignored; ".ufo" alone has none): "Choose an absolute path to a .ufo folder.";
// 3. nothing readable there (missing, a broken link, no access): a UFO still
//    to be made, answered as the canonical parent joined with the final
//    component as written; a parent that cannot be canonicalised answers
//    that error's text;
// 4. a folder (links followed): its canonical path;
// 5. anything else: "A file already exists at the selected UFO path.".
// It only queries the file system, and blocks on it.

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* absolute_ufo_path_text = "Choose an absolute path to a .ufo folder.";
inline constexpr const char* no_parent_folder_text = "Could not determine the parent folder.";
inline constexpr const char* invalid_ufo_name_text = "Invalid UFO name.";
inline constexpr const char* file_at_ufo_path_text = "A file already exists at the selected UFO path.";

support::Result<std::filesystem::path> check_ufo_destination(const std::string& project);

}  // namespace project_sessions
