/*
 * Opens a project backed by a stand_in_session. On the blocking pool it holds the session map
 * locked while the session starts and the editor web view opens. It then stores the session under
 * the caller's window label and answers with the runtime's address.
 */
#include "stand_in_project_control.hpp"

#include <exception>
#include <optional>
#include <string>

#include "project_sessions/local_session.hpp"
#include "project_windows/editor_webview.hpp"
#include "common/editor_sessions/stand_in_session.hpp"

namespace e2e_app {

using support::Json;

namespace {

// The runtime's address.
framework::Result<std::string> open_under_map(const framework::App& app, const framework::Webview& caller,
                                              const framework::Label& label, const std::string& project) {
  auto sessions = app.state<project_sessions::LocalSessionMap>();
  if (!sessions) return support::fail("no session map");
  // The lock is held until the function returns, so a new page's first requests wait until the
  // session is in the map.
  TRY_ASSIGN(auto map, sessions->lock());
  std::optional<project_sessions::LocalSession> session;
  try {
    // stand_in_session may throw; the exception's message becomes the failure's text.
    session.emplace(editor_protocol_test::stand_in_session(project, label));
  } catch (const std::exception& error) {
    return support::fail(error.what());
  }
  TRY_ASSIGN(auto window, caller.window());
  // If the web view cannot open, the started child is killed and reaped, with failures of either
  // step ignored, so the process is not left running.
  if (auto opened = project_windows::open_editor_webview(app, caller, label); !opened) {
    (void)session->child.kill();
    (void)session->child.wait();
    return support::fail(opened.error());
  }
  // The address is read before the session is moved into the map.
  std::string address = session->address.href();
  map->emplace(window.label(), std::move(*session));
  return address;
}

}  // namespace

framework::Result<Json> open_stand_in_project(const framework::App& app, const Json& options) {
  framework::Webview caller(app, options.at("caller").get<std::string>());
  const framework::Label label = options.at("label").get<std::string>();
  const std::string project = options.at("project").get<std::string>();
  auto opened = app.runtime().spawn_blocking([app, caller, label, project] {
    return open_under_map(app, caller, label, project);
  }).wait();
  // The first check is the blocking task's own outcome; the second is open_under_map's result.
  TRY(opened);
  TRY_ASSIGN(std::string address, std::move(*opened));
  return Json{{"address", address}};
}

}  // namespace e2e_app
