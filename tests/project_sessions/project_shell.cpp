#include "project_shell.hpp"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "common/headless/minimal_context.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "project_menu/menus.hpp"
#include "shell/startup.hpp"

namespace project_sessions_test {

namespace fs = std::filesystem;
using support::Json;

ProjectShell::ProjectShell()
    : projects_(fs::canonical(scratch_.path()) / "projects"),
      shell_({{"VANTO_LOCAL_RUNTIME",
               test_support::local_runtime::make_runtime_folder(runtime_folder_.path()).runtime.string()},
              control_.environment(),
              {"XDG_CONFIG_HOME", (scratch_ / "config").string()}}) {
  fs::create_directories(projects_);
}

framework::Status ProjectShell::start(std::size_t workers, std::vector<framework::Label> windows,
                                      std::size_t blocking_threads) {
  auto context = test_support::minimal_context(std::move(windows));
  context.config.product_name = test_product_name;
  shell::StartupOptions options;
  options.runtime.workers = workers;
  options.runtime.max_blocking_threads = blocking_threads;
  options.resource_dir = resources_.path();
  return shell_.start_shell(std::move(context), std::move(options));
}

project_sessions::LocalSessionMap& ProjectShell::map() const {
  auto map = app().state<project_sessions::LocalSessionMap>();
  if (!map) throw std::runtime_error("the shell keeps no session map");
  return *map;
}

fs::path ProjectShell::make_ufo(const std::string& name) const {
  fs::create_directories(projects_ / name);
  return projects_ / name;
}

fs::path ProjectShell::make_file(const std::string& name) const {
  fs::create_directories((projects_ / name).parent_path());
  std::ofstream(projects_ / name) << "<designspace/>\n";
  return projects_ / name;
}

std::future<framework::InvokeAnswer> ProjectShell::start_call(const framework::Label& caller,
                                                              const std::string& command, Json arguments) {
  return shell_.start_call(caller, command, std::move(arguments));
}

std::string ProjectShell::call(const framework::Label& caller, const std::string& command, Json arguments) {
  return shell_.call(caller, command, std::move(arguments), std::chrono::seconds(60));
}

std::string ProjectShell::open(const framework::Label& caller, const fs::path& project, Json options) {
  options["project"] = project.string();
  return call(caller, "open_project", std::move(options));
}

std::string ProjectShell::close(const framework::Label& caller, std::optional<Json> next) {
  Json arguments = Json::object();
  if (next) arguments["next"] = *next;
  return call(caller, "close_project", std::move(arguments));
}

std::vector<SessionView> ProjectShell::sessions() const {
  auto sessions = map().lock();
  if (!sessions) throw std::runtime_error(sessions.error());
  std::vector<SessionView> views;
  for (const auto& [window, session] : **sessions) {
    views.push_back({window, session.editor_label, session.project, session.address.href(), session.workspace.path(),
                     session.child.pid()});
  }
  return views;
}

std::optional<SessionView> ProjectShell::session_in(const framework::Label& window) const {
  for (auto& view : sessions()) {
    if (view.window == window) return view;
  }
  return std::nullopt;
}

std::vector<framework::Label> children_of(platform::headless::HeadlessPlatform& platform,
                                          const framework::Label& window) {
  std::vector<framework::Label> labels;
  if (auto children = platform.children(window)) {
    for (const auto& child : *children) labels.push_back(child.label);
  }
  return labels;
}

framework::Label menu_source_of(const framework::App& app, const framework::Label& window) {
  auto menus = app.state<project_menu::Menus>();
  if (!menus) return "no menus";
  auto state = menus->menu_state.lock();
  if (!state) return state.error();
  return (*state)->menu_source(window);
}

}  // namespace project_sessions_test
