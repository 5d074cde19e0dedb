#pragma once

// What a run was asked to do, read from its arguments as the runtime's
// contract has them, and nothing more: a project run is
//
//   [--open-existing] [--destination V] [--charset V] [--import-file V]
//   --project P --port 0 --parent-stdin
//
// with the options present or not but never out of this order, and an
// inspection run is exactly `--inspect-import FILE`. The values are taken as
// they come; what they mean is the runtime's business, not checked here.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace stand_in {

using Arguments = std::vector<std::string>;  // without the program's own name

enum class RunMode { project, inspection, cloud, unknown };

// A project run holds --project somewhere; an inspection run starts with
// --inspect-import. Whether the rest is right is for the parsers below.
RunMode run_mode(const Arguments& arguments);

// The last path component of the value after --project, or else of the value
// after --inspect-import; for a cloud run (exactly --cloud-login or
// --cloud-refresh) the mode's name, "cloud-login" or "cloud-refresh"; empty
// when there is none. Names the run's behaviour file and marks its records.
std::string run_key(const Arguments& arguments);

struct ProjectArguments {
  bool open_existing = false;
  std::optional<std::string> destination;
  std::optional<std::string> charset;
  std::optional<std::string> import_file;
  std::string project;
};

// The error says what was wrong, for the `bad_arguments` record.
std::expected<ProjectArguments, std::string> parse_project_arguments(const Arguments& arguments);

// A cloud run's argument is exactly one of the two modes; this is it, with
// its leading "--" dropped.
std::optional<std::string> cloud_mode(const Arguments& arguments);

// The font file, or what was wrong.
std::expected<std::string, std::string> parse_inspection_arguments(const Arguments& arguments);

}  // namespace stand_in
