#pragma once

// The program's 19 page commands and how a name is matched to one: by its
// length first, then by whole-name comparison with the names of that length.

#include <optional>
#include <string_view>

namespace shell {

enum class Command {
  update_menu,
  import_kind,
  save_export,
  pick_project,
  open_project,
  open_original,
  close_project,
  check_updates,
  cloud_projects,
  install_update,
  remember_family,
  project_charsets,
  duplicate_project,
  save_cloud_export,
  new_project_window,
  open_cloud_project,
  save_project_draft,
  project_destination,
  choose_family_folder,
};

// None for every other name: no prefix or case-insensitive matching.
std::optional<Command> find_command(std::string_view name);

}  // namespace shell
