#pragma once

// What a project run leaves on disk before it announces: sources.json beside
// the family file, and, when steered, the project the arguments ask for.

#include <expected>
#include <filesystem>
#include <string>

#include "arguments.hpp"
#include "behaviour.hpp"

namespace stand_in {

// Writes sources.json into the folder of `family_file` when the behaviour
// gives sources; otherwise writes nothing (no file means no masters).
std::expected<void, std::string> write_sources(const Behaviour& behaviour, const std::filesystem::path& family_file);

// With `create`: a new UFO is made as an empty folder at the project path; a
// new family (a project path ending in ".designspace") gets its folder, a
// small Designspace document at that path, and a folder for every string
// value of `sources`. An --open-existing run makes nothing.
std::expected<void, std::string> create_project(const Behaviour& behaviour, const ProjectArguments& arguments);

// What the runtime does when it saves a project as a family: the folder the
// family file names (its whole text, nothing trimmed) is made, its parent
// existing already, and "<folder name>.designspace" is written in it. The
// folder's path on success.
std::expected<std::filesystem::path, std::string> save_family(const std::filesystem::path& family_file);

}  // namespace stand_in
