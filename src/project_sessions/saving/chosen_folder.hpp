#pragma once

// The folder a save dialog's answer lies in: the chosen path's parent, taken
// from its text (links are not resolved, "/x/y/" reads as "/x/y"). A path
// that is nothing but a root, or empty, has none: "Invalid destination". A
// bare file name's folder is the empty path, the working folder.
//
// Pure; any thread.

#include <filesystem>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* invalid_destination_text = "Invalid destination";

support::Result<std::filesystem::path> chosen_folder(const std::filesystem::path& chosen);

}  // namespace project_sessions
