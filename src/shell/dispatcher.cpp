#include "shell/dispatcher.hpp"

#include <exception>
#include <functional>

#include "cloud/cloud_projects.hpp"
#include "cloud/open_cloud_project.hpp"
#include "cloud/save_cloud_export.hpp"
#include "project_menu/project_menu.hpp"
#include "project_picker/pick_project.hpp"
#include "project_sessions/choose_family_folder.hpp"
#include "project_sessions/close_project.hpp"
#include "project_sessions/duplicate_project.hpp"
#include "project_sessions/import_kind.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/open_original.hpp"
#include "project_sessions/open_project.hpp"
#include "project_sessions/project_charsets.hpp"
#include "project_sessions/project_destination.hpp"
#include "project_sessions/remember_family.hpp"
#include "project_sessions/save_export.hpp"
#include "project_sessions/save_project_draft.hpp"
#include "project_windows/new_project_window.hpp"
#include "shell/command_arguments.hpp"
#include "shell/command_names.hpp"
#include "shell/update_commands.hpp"
#include "shell/update_state.hpp"
#include "support/json.hpp"
#include "support/tasks/failure_text.hpp"
#include "support/tasks/task.hpp"

namespace shell {

namespace {

using framework::App;
using framework::Invocation;
using framework::Webview;
using support::Json;
using support::Result;
using support::tasks::Task;

void answer(const framework::InvokeResponder& responder, Result<Json> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(result.error());
  }
}

template <class Body>
void run_now(Invocation& invocation, Body body) {
  Result<Json> result = support::fail("");
  try {
    result = body();
  } catch (...) {
    result = support::fail(support::tasks::failure_text(std::current_exception()));
  }
  answer(invocation.responder, std::move(result));
}

using TaskBody = std::function<Task<Result<Json>>(App, Invocation)>;

Task<void> run_command_task(App app, Invocation invocation, TaskBody body) {
  Result<Json> result = support::fail("");
  try {
    result = co_await body(app, invocation);
  } catch (...) {
    // The failure has unwound through the body, poisoning any lock it held.
    result = support::fail(support::tasks::failure_text(std::current_exception()));
  }
  answer(invocation.responder, std::move(result));
}

void run_task(const App& app, Invocation& invocation, TaskBody body) {
  (void)app.runtime().spawn(run_command_task(app, std::move(invocation), std::move(body)));
}

Webview caller_of(const App& app, const Invocation& invocation) { return Webview(app, invocation.webview); }

Result<Json> update_menu_now(const App& app, const Invocation& invocation) {
  TRY_ASSIGN(auto enabled, text_list_argument(invocation, "enabled"));
  TRY_ASSIGN(auto checked, text_list_argument(invocation, "checked"));
  TRY(project_menu::update_menu(caller_of(app, invocation), app, std::move(enabled), std::move(checked)));
  return Json(nullptr);
}

Task<Result<Json>> install_update_task(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto version, text_argument(invocation, "version"));
  co_return co_await install_update(caller_of(app, invocation), app, std::move(version));
}

Task<Result<Json>> check_updates_task(App app, Invocation invocation) {
  Webview caller = caller_of(app, invocation);
  return check_updates(std::move(caller), std::move(app));
}

Task<Result<Json>> new_project_window_task(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto action, optional_text_argument(invocation, "action"));
  CO_TRY(project_windows::new_project_window(caller_of(app, invocation), app, std::move(action)));
  co_return Json(nullptr);
}

Task<Result<Json>> import_kind_task(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto source, text_argument(invocation, "source"));
  co_return co_await project_sessions::import_kind(caller_of(app, invocation), app, std::move(source));
}

Task<Result<Json>> save_project_draft_command(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto snapshot, text_argument(invocation, "snapshot"));
  co_return co_await project_sessions::save_project_draft(caller_of(app, invocation), app, std::move(snapshot));
}

Task<Result<Json>> save_export_command(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto token, text_argument(invocation, "token"));
  CO_TRY_ASSIGN(auto format, text_argument(invocation, "format"));
  CO_TRY_ASSIGN(auto name, text_argument(invocation, "name"));
  co_return co_await project_sessions::save_export(caller_of(app, invocation), app, std::move(token),
                                                   std::move(format), std::move(name));
}

Task<Result<Json>> close_project_command(App app, Invocation invocation, Result<framework::Window> window) {
  CO_TRY_ASSIGN(auto next, optional_text_argument(invocation, "next"));
  co_return co_await project_sessions::close_project(caller_of(app, invocation), std::move(window), app,
                                                     std::move(next));
}

Task<Result<Json>> duplicate_project_command(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto revision, text_argument(invocation, "revision"));
  co_return co_await project_sessions::duplicate_project(caller_of(app, invocation), app, std::move(revision));
}

Task<Result<Json>> open_project_command(App app, Invocation invocation) {
  project_sessions::OpenProjectRequest request;
  CO_TRY_ASSIGN(request.project, text_argument(invocation, "project"));
  CO_TRY_ASSIGN(request.charset, optional_text_argument(invocation, "charset"));
  CO_TRY_ASSIGN(request.source, optional_text_argument(invocation, "source"));
  CO_TRY_ASSIGN(request.destination, optional_text_argument(invocation, "destination"));
  // Named first, as in check_updates.
  project_sessions::UpdateInstallingQuery installing = [app] { return update_installing(app); };
  co_return co_await project_sessions::open_project_task(caller_of(app, invocation), app, std::move(request),
                                                         std::move(installing));
}

Task<Result<Json>> open_cloud_project_command(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto uid, text_argument(invocation, "uid"));
  project_sessions::UpdateInstallingQuery installing = [app] { return update_installing(app); };
  co_return co_await cloud::open_cloud_project(caller_of(app, invocation), app, std::move(uid), std::move(installing));
}

Task<Result<Json>> save_cloud_export_command(App app, Invocation invocation) {
  CO_TRY_ASSIGN(auto ticket, text_argument(invocation, "ticket"));
  CO_TRY_ASSIGN(auto format, text_argument(invocation, "format"));
  CO_TRY_ASSIGN(auto name, text_argument(invocation, "name"));
  co_return co_await cloud::save_cloud_export(caller_of(app, invocation), app, std::move(ticket), std::move(format),
                                              std::move(name));
}

// The caller's window is taken as the call arrives, before the task runs.
TaskBody close_project_from(Result<framework::Window> window) {
  return [window = std::move(window)](App app, Invocation invocation) -> Task<Result<Json>> {
    return close_project_command(std::move(app), std::move(invocation), window);
  };
}

Result<Json> project_destination_now(const App& app, const Invocation& invocation) {
  TRY_ASSIGN(auto project, text_argument(invocation, "project"));
  TRY_ASSIGN(auto token, project_sessions::project_destination(caller_of(app, invocation), project));
  return Json(std::move(token));
}

}  // namespace

bool dispatch_command(const App& app, Invocation& invocation) {
  auto command = find_command(invocation.name);
  if (!command) return false;
  switch (*command) {
    case Command::update_menu:
      run_now(invocation, [&] { return update_menu_now(app, invocation); });
      break;
    case Command::remember_family:
      run_now(invocation, [&] { return project_sessions::remember_family(caller_of(app, invocation), app); });
      break;
    case Command::project_charsets:
      run_now(invocation, [&] { return project_sessions::project_charsets(caller_of(app, invocation), app); });
      break;
    case Command::project_destination:
      run_now(invocation, [&] { return project_destination_now(app, invocation); });
      break;
    case Command::open_project:
      run_task(app, invocation, open_project_command);
      break;
    case Command::close_project:
      run_task(app, invocation, close_project_from(caller_of(app, invocation).window()));
      break;
    case Command::duplicate_project:
      run_task(app, invocation, duplicate_project_command);
      break;
    case Command::import_kind:
      run_task(app, invocation, import_kind_task);
      break;
    case Command::save_project_draft:
      run_task(app, invocation, save_project_draft_command);
      break;
    case Command::save_export:
      run_task(app, invocation, save_export_command);
      break;
    case Command::new_project_window:
      run_task(app, invocation, new_project_window_task);
      break;
    case Command::open_cloud_project:
      run_task(app, invocation, open_cloud_project_command);
      break;
    case Command::save_cloud_export:
      run_task(app, invocation, save_cloud_export_command);
      break;
    case Command::install_update:
      run_task(app, invocation, install_update_task);
      break;
    case Command::check_updates:
      run_task(app, invocation, check_updates_task);
      break;
    case Command::pick_project:
      run_task(app, invocation, [](App owner, Invocation call) {
        return project_picker::pick_project(caller_of(owner, call), owner);
      });
      break;
    case Command::open_original:
      run_task(app, invocation, [](App owner, Invocation call) {
        return project_sessions::open_original(caller_of(owner, call), owner);
      });
      break;
    case Command::choose_family_folder:
      run_task(app, invocation, [](App owner, Invocation call) {
        return project_sessions::choose_family_folder(caller_of(owner, call), owner);
      });
      break;
    case Command::cloud_projects:
      run_task(app, invocation, [](App owner, Invocation call) {
        return cloud::cloud_projects(caller_of(owner, call), owner);
      });
      break;
  }
  return true;
}

}  // namespace shell
