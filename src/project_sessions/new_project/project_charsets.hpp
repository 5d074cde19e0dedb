#pragma once

// The command project_charsets: the character sets a new UFO can be made
// with, for the launcher page's choice, as a JSON array of [id, title] pairs
// in the order of read_charsets (charsets.hpp). It runs at once on the UI
// thread: one small file and one folder listing, read again on every call.
//
// Called for launcher pages only. In this order: local_runtime_path's error text is its answer when it
// fails; the runtime folder is the folder of that path as given (a link is
// not followed: the sets lie beside the path the shell was pointed at), and
// a path without one (empty, or only a root) is refused with
// "Missing runtime directory"; then read_charsets on
// <runtime folder>/_internal/charsets.

#include <filesystem>
#include <optional>

#include "framework/app.hpp"
#include "support/json.hpp"

namespace project_sessions {

inline constexpr const char* missing_runtime_directory_text = "Missing runtime directory";

// The folder holding the runtime's executable, trailing separators of the
// path aside: none for an empty path or a root; the empty path (the current
// folder) for a bare name.
std::optional<std::filesystem::path> runtime_folder(const std::filesystem::path& runtime);

support::Result<support::Json> project_charsets(const framework::App& app);

}  // namespace project_sessions
