/*
 * Holds the program's table of page commands and the lookup of a name in it. Each row pairs a name
 * with the pages it admits, told apart by label predicates from window_vocabulary and answered
 * with a refusal text, and with a runner built from a handler and the readers that give its
 * parameters in order. The table is constexpr, a compile-time check keeps each name to one row,
 * and find_command scans the rows in order, handing back a copy of the matching row for dispatch.
 */
#include "shell/command_names.hpp"

#include <cstddef>
#include <span>

#include "cloud/cloud_projects.hpp"
#include "cloud/open_cloud_project.hpp"
#include "cloud/save_cloud_export.hpp"
#include "project_menu/window_menu.hpp"
#include "project_picker/pick_project.hpp"
#include "project_sessions/close_project.hpp"
#include "project_sessions/duplication/duplicate_project.hpp"
#include "project_sessions/family/choose_family_folder.hpp"
#include "project_sessions/family/open_original.hpp"
#include "project_sessions/family/remember_family.hpp"
#include "project_sessions/new_project/import_kind.hpp"
#include "project_sessions/new_project/project_charsets.hpp"
#include "project_sessions/new_project/project_destination.hpp"
#include "project_sessions/opening/open_project.hpp"
#include "project_sessions/saving/save_export.hpp"
#include "project_sessions/saving/save_project_draft.hpp"
#include "project_windows/new_project_window.hpp"
#include "shell/command_runs.hpp"
#include "shell/handler_parameters.hpp"
#include "shell/update_commands.hpp"
#include "shell/update_state.hpp"
#include "window_vocabulary/labels.hpp"

namespace shell {

namespace {

// Each refusal as its pages have always been told it.
constexpr std::string_view launcher_window_required = "Launcher window required";
// Each text goes back verbatim to a refused page, so editing one changes the answer of every row
// that names it.
constexpr std::string_view launcher_required = "Launcher required";
constexpr std::string_view project_window_required = "A project window is required.";

// Admits launcher web views only; every other page gets the given refusal.
constexpr Callers launcher_page(std::string_view refusal) { return {window_vocabulary::is_launcher_label, refusal}; }

// True for launcher, editor and cloud labels; a label of any other kind is refused.
bool is_launcher_or_project_label(std::string_view label) {
  return window_vocabulary::is_launcher_label(label) || window_vocabulary::is_editor_label(label) ||
         window_vocabulary::is_cloud_label(label);
}

// Used by new_project_window, so that launcher and project pages alike may open a new window.
constexpr Callers launcher_or_project_page(std::string_view refusal) { return {is_launcher_or_project_label, refusal}; }

// An open asks it only once it holds the session map, so it is handed in as a question.
struct update_installing_query {
  using Value = project_sessions::UpdateInstallingQuery;
  // Reads nothing from the invocation and cannot fail. The lambda holds its own copy of the app,
  // so the question can still be asked later, once the open holds the session map.
  static support::Result<Value> read(const framework::App& app, const framework::Invocation&) {
    return Value([app] { return update_installing(app); });
  }
};

using open_project_request = members_of<project_sessions::OpenProjectRequest, text<"project">, optional_text<"charset">,
                                        optional_text<"source">, optional_text<"destination">>;

// Pages of a project find their own session and answer its absence
// themselves; update_menu refuses a page that is no menu source.
constexpr PageCommand page_commands[] = {
    // The launcher page.
    {"pick_project", launcher_page(launcher_window_required), as_task<project_picker::pick_project, application>},
    {"project_destination", launcher_page(launcher_window_required),
     at_once<project_sessions::project_destination, text<"project">>},
    {"project_charsets", launcher_page(launcher_required), at_once<project_sessions::project_charsets, application>},
    {"import_kind", launcher_page(launcher_required),
     as_task<project_sessions::import_kind, application, text<"source">>},
    {"open_project", launcher_page(launcher_window_required),
     as_task<project_sessions::open_project_task, caller, application, open_project_request, update_installing_query>},
    {"cloud_projects", launcher_page(launcher_required), as_task<cloud::cloud_projects, caller, application>},
    {"open_cloud_project", launcher_page(cloud::choose_in_launcher_text),
     as_task<cloud::open_cloud_project, caller, application, text<"uid">, update_installing_query>},
    {"check_updates", launcher_page(launcher_window_required), as_task<check_updates, application>},
    {"install_update", launcher_page(launcher_window_required), as_task<install_update, application, text<"version">>},

    // A launcher or project page.
    {"update_menu", any_page,
     at_once<project_menu::update_menu, caller, application, text_list<"enabled">, text_list<"checked">>},
    {"new_project_window", launcher_or_project_page(project_window_required),
     as_task<project_windows::new_project_window, application, optional_text<"action">>},

    // A project's page.
    {"close_project", any_page,
     as_task<project_sessions::close_project, caller, caller_window_on_arrival, application, optional_text<"next">>},
    {"save_project_draft", any_page,
     as_task<project_sessions::save_project_draft, caller, application, text<"snapshot">>},
    {"save_export", any_page,
     as_task<project_sessions::save_export, caller, application, text<"token">, text<"format">, text<"name">>},
    {"duplicate_project", any_page,
     as_task<project_sessions::duplicate_project, caller, application, text<"revision">>},
    {"open_original", any_page, as_task<project_sessions::open_original, caller, application>},
    {"choose_family_folder", any_page, as_task<project_sessions::choose_family_folder, caller, application>},
    {"remember_family", any_page, at_once<project_sessions::remember_family, caller, application>},
    {"save_cloud_export", any_page,
     as_task<cloud::save_cloud_export, caller, application, text<"ticket">, text<"format">, text<"name">>},
};

// Compares each pair of rows once: for the 19 rows here that is 19 * 18 / 2 = 171 comparisons.
// Being constexpr, it runs inside the static_assert below and costs nothing at run time.
constexpr bool each_name_once(std::span<const PageCommand> commands) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    for (std::size_t j = i + 1; j < commands.size(); ++j) {
      // The names are string_views, so == compares their bytes, not their addresses.
      if (commands[i].name == commands[j].name) return false;
    }
  }
  return true;
}

// The lookup takes the first row of a name: a second would never run.
static_assert(each_name_once(page_commands), "a page command is named twice");

}  // namespace

// A linear scan, matching the whole name byte for byte. The copy returned holds only string_views
// and function pointers, so the lookup allocates nothing.
std::optional<PageCommand> find_command(std::string_view name) {
  for (const PageCommand& command : page_commands) {
    if (command.name == name) return command;
  }
  // None leaves the invocation to the dispatcher, which then reports the name as not found.
  return std::nullopt;
}

}  // namespace shell
