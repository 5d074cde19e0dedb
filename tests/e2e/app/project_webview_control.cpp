/*
 * Runs attach_project_webview in a coroutine task spawned on the application's runtime. The
 * control thread blocks until the task gives back its status, and success becomes a null answer.
 */
#include "project_webview_control.hpp"

#include <functional>

#include "project_windows/project_webview.hpp"
#include "support/tasks/task.hpp"

namespace e2e_app {

using support::Json;

namespace {

// Wraps a synchronous body as a task that completes with the body's status.
support::tasks::Task<framework::Status> status_task(std::function<framework::Status()> body) { co_return body(); }

framework::Result<Json> in_task(const framework::App& app, std::function<framework::Status()> body) {
  // Two failures are unwrapped in turn: first the wait itself, then the status the body returned.
  TRY_ASSIGN(framework::Status status, app.runtime().spawn(status_task(std::move(body))).wait());
  TRY(status);
  return Json(nullptr);
}

}  // namespace

framework::Result<Json> attach_project(const framework::App& app, const Json& options) {
  framework::Webview caller(app, options.at("caller").get<std::string>());
  framework::WebviewConfig description;
  description.label = options.at("label").get<std::string>();
  description.url = options.at("url").get<std::string>();
  // Auto-resize is forced on, and no navigation filter is set on the description.
  description.auto_resize = true;
  return in_task(app, [app, caller, description = std::move(description)]() mutable {
    return project_windows::attach_project_webview(app, caller, std::move(description));
  });
}

}  // namespace e2e_app
