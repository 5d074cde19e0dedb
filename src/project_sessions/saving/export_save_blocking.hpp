#pragma once

// export_save_blocking: hands the user an exported font. It asks where to save
// it with a native save dialog ("Save exported font", one filter "Font" with
// the format as its only extension, the default name "<stem>.<format>" where
// the stem is `name` without leading and trailing Unicode white space, or
// "Font", shortened to fit a file name (fitted_file_name); no owner window,
// no starting folder) and writes `bytes` there with the atomic save
// (support::files::save_replacing): its temporary file, named as the atomic
// save names it, lies in the chosen path's folder (as chosen, links not
// resolved) and is renamed onto the chosen path. Not synced: an export can be
// made again.
//
// Answers true when saved, false when the dialog was cancelled, or the
// error text:
//  - the dialog's own failure; "URL is not a valid path"; "Invalid
//    destination" (the chosen path has no folder);
//  - "<system text> at path \"<temporary path>\"": the temporary file could
//    not be created or written, the write's end at close included, since some
//    file systems report a lost write only then; the path is the one the save
//    reports (SaveError::temporary_path: the file's name, or the one it was
//    to get; the folder, after "too many temporary files exist", when every
//    name was taken);
//  - "failed to persist temporary file: <system text>": the rename failed.
// On every failure the temporary file is gone and the target is as it was.
//
// It knows no session: local and cloud exports both use it. `name` is the
// output of export_name_filter; `format` is already checked by the caller.
//
// BLOCKING (the dialog, the file): run it on the blocking pool with no lock
// held.

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "support/result.hpp"

namespace project_sessions {

support::Result<bool> export_save_blocking(const framework::App& app, std::string_view format, std::string_view name,
                                           std::string bytes);

}  // namespace project_sessions
