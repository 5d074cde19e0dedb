#pragma once

// What a launcher page asks of open_project, and the checks made of it before
// any shared state is looked at.
//
// The four roads differ only in the optional arguments that come with the
// path: none (open an existing project); `charset` and `destination` (a new
// UFO); `source` and `destination` (a font imported into a new UFO); `source`
// alone with a Designspace path (a font imported into a new family). The
// runtime gets the three as they came; the shell looks only at whether each
// is given.
//
// resolve_project_request answers the path every later step uses, or the
// first refusal, in this order:
// 1. with `destination` given, a `project` that is itself a symbolic link (the
//    link looked at, not its target; nothing readable there counts as no
//    link): "The destination changed. Choose it again.";
// 2. a new family (`source` given and the extension "designspace", ASCII case
//    ignored): an absolute path whose folder does not exist (its query fails,
//    whatever the reason) inside a folder that does (links followed); the
//    path unchanged, else "Choose a new family folder.";
//    every other road: check_ufo_destination, its error text unchanged;
// 3. an existing file there (links followed) with any of the three options
//    given: "Choose a UFO destination for a new project.".
// The caller's label is checked before this, by open_project. Queries the
// file system only, and blocks on it.

#include <filesystem>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* destination_changed_text = "The destination changed. Choose it again.";
inline constexpr const char* new_family_folder_text = "Choose a new family folder.";
inline constexpr const char* ufo_destination_for_new_text = "Choose a UFO destination for a new project.";

struct OpenProjectRequest {
  std::string project;
  std::optional<std::string> charset;
  std::optional<std::string> source;
  std::optional<std::string> destination;

  // A new project or an import: the path must not be open anywhere yet.
  bool makes_new_project() const { return charset || source || destination; }
};

support::Result<std::filesystem::path> resolve_project_request(const OpenProjectRequest& request);

}  // namespace project_sessions
