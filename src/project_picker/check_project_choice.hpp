#pragma once

// What a picked path stands for: the projects it can open, in the order the
// folder listing gave them, or the sentence telling the user what to pick
// instead. Reads file metadata and at most one folder listing; shows nothing.

#include <filesystem>
#include <vector>

#include "support/result.hpp"

namespace project_picker {

// A folder with the extension "ufo", or a regular file with the extension
// "designspace": that path alone. Any other folder: its regular files (links
// followed) with the extension "designspace", sub-folders not searched.
// Extensions match ignoring ASCII case. Never an empty list.
support::Result<std::vector<std::filesystem::path>> check_project_choice(const std::filesystem::path& picked);

}  // namespace project_picker
