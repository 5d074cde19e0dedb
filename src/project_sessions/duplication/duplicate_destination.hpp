#pragma once

// Where a duplicate of a project goes: what the save dialog suggests, where
// it opens, and which path of the copy is opened once the runtime has made
// it. Paths are read by their components ("/x/Sans.ufo/" names Sans.ufo);
// nothing here touches the file system.
//
//   UFO project     /Fonts/Sans.ufo              dialog in /Fonts, "Sans Copy.ufo";
//                                                the copy opens from the destination
//   family project  /Fonts/Sans/Sans.designspace dialog in /Fonts, "Sans Copy";
//                                                the copy opens from
//                                                <destination>/<its name>.designspace

#include <filesystem>
#include <optional>
#include <string>

#include "framework/dialogs/dialog_options.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* missing_source_folder_text = "Missing source folder";
inline constexpr const char* invalid_family_folder_text = "Invalid family folder";

// A project whose extension is "designspace" in any ASCII letter case.
bool is_family_project(const std::filesystem::path& project);

// "<stem> Copy.ufo" for a UFO project, "<stem> Copy" for a family; the stem
// is the last component without its last extension (".hidden" keeps its
// dot), or "Font" when there is none or it is not UTF-8. A long stem is cut
// (fitted_file_name) so that the suggestion can be created: the whole name
// within 255 bytes, and a family folder's within 255 - 12, leaving room for
// the Designspace file named after it.
std::string duplicate_file_name(const std::filesystem::path& project);

// The folder that holds the project; for a family the folder above that,
// when there is one. "Missing source folder" when the project has no folder.
support::Result<std::filesystem::path> duplicate_start_folder(const std::filesystem::path& project);

// The save dialog, titled "Duplicate Project", with no filter and no owner.
framework::dialogs::FileDialogOptions duplicate_dialog(const std::filesystem::path& start_folder,
                                                       std::string file_name);

// The path the copy opens from: the destination itself for a UFO project;
// for a family the Designspace named after the destination folder inside it,
// or "Invalid family folder" when the destination has no last component or
// that is not UTF-8.
support::Result<std::filesystem::path> duplicate_project_path(const std::filesystem::path& destination, bool family);

}  // namespace project_sessions
