#include "shell/command_names.hpp"

#include <initializer_list>
#include <utility>

namespace shell {

namespace {

using Candidate = std::pair<std::string_view, Command>;

std::optional<Command> among(std::string_view name, std::initializer_list<Candidate> candidates) {
  for (const auto& [candidate, command] : candidates) {
    if (name == candidate) return command;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Command> find_command(std::string_view name) {
  switch (name.size()) {
    case 11:
      return among(name, {{"update_menu", Command::update_menu},
                          {"import_kind", Command::import_kind},
                          {"save_export", Command::save_export}});
    case 12:
      return among(name, {{"pick_project", Command::pick_project}, {"open_project", Command::open_project}});
    case 13:
      return among(name, {{"open_original", Command::open_original},
                          {"close_project", Command::close_project},
                          {"check_updates", Command::check_updates}});
    case 14:
      return among(name, {{"cloud_projects", Command::cloud_projects}, {"install_update", Command::install_update}});
    case 15:
      return among(name, {{"remember_family", Command::remember_family}});
    case 16:
      return among(name, {{"project_charsets", Command::project_charsets}});
    case 17:
      return among(name, {{"duplicate_project", Command::duplicate_project},
                          {"save_cloud_export", Command::save_cloud_export}});
    case 18:
      return among(name, {{"new_project_window", Command::new_project_window},
                          {"open_cloud_project", Command::open_cloud_project},
                          {"save_project_draft", Command::save_project_draft}});
    case 19:
      return among(name, {{"project_destination", Command::project_destination}});
    case 20:
      return among(name, {{"choose_family_folder", Command::choose_family_folder}});
    default:
      return std::nullopt;
  }
}

}  // namespace shell
