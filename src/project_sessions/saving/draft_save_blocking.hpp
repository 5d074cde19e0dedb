#pragma once

// draft_save_blocking: writes an editor's draft of its project where the user
// chooses. A native save dialog ("Save project draft", one filter "Vanto
// draft" with the extension "json", the default name
// "<stem>.vanto-draft.json", its stem shortened to fit a file name
// (fitted_file_name); no owner window, no starting folder) asks for
// the target; the folder it lies in is resolved to its canonical form and
// refused when it is the project path or lies below it, whole component by
// whole component ("Save the draft outside the UFO folder."). A Designspace
// project is a file, so no folder is refused for it. The snapshot's bytes go
// through the atomic save (support::files::save_replacing), synced: its
// temporary file, named as the atomic save names it, lies in the canonical
// folder and is renamed onto the target as the dialog gave it.
//
// `project` is a copy of the session's project path (canonical for a UFO),
// taken before the dialog opened: the save does not depend on the session,
// which may be closed meanwhile.
//
// Answers true when written, false when the dialog was cancelled, or the
// error text: the dialog's own; "URL is not a valid path"; "Invalid
// destination" (no folder); the system's text when the folder cannot be
// resolved or the temporary file cannot be created, written, synced, closed
// (some file systems report a lost write only then) or renamed. On every
// failure the temporary file is gone and the target is as it was.
//
// BLOCKING (the dialog, the file): run it on the blocking pool with no lock
// held.

#include <filesystem>
#include <string>

#include "framework/app.hpp"
#include "support/files/atomic_save.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* draft_inside_project_text = "Save the draft outside the UFO folder.";

support::Result<bool> draft_save_blocking(const framework::App& app, const std::filesystem::path& project,
                                          const std::string& snapshot);

namespace detail {

// draft_save_blocking finishing its file with `calls`: tests make the sync or the
// close fail.
support::Result<bool> draft_save_blocking(const framework::App& app, const std::filesystem::path& project,
                                          const std::string& snapshot, const support::files::detail::FileCalls& calls);

}  // namespace detail

// The project's file name without its last extension ("A.B.designspace"
// gives "A.B", ".hidden" stays whole), or "Font" when the path has no file
// name or that name is not UTF-8.
std::string draft_stem(const std::filesystem::path& project);

}  // namespace project_sessions
