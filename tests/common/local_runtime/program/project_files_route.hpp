#pragma once

// GET /stand-in/project: our own route, not the real runtime's. It answers
// what the run was given to serve, so that an editor page can show that its
// requests reach the runtime through the shell: 200 with
// {"name": <last component of --project>, "files": [...]}, the files being
// the names of at most `shown_project_files` entries (sorted by name, a
// folder's name ending in "/") of the project's folder: the project itself
// when it is a folder (a UFO), else the folder it lies in (a Designspace).
// A folder that cannot be listed gives no files.

#include <cstddef>
#include <string>

#include "http_routes.hpp"

namespace stand_in {

inline constexpr std::size_t shown_project_files = 12;

Route project_files_route(const std::string& project);

}  // namespace stand_in
