/*
 * Opens a cloud project's editor web view for a launcher page, or brings it forward if it is
 * already open. open_cloud_project checks the uid on the task, then sends open_locked to the
 * blocking pool as one job. That job holds the session map's lock while it runs the update query,
 * the label lookup, the occupancy check and the attach, in that order. cloud_editor_address builds
 * the address of the page the new web view loads, and cloud_url_filter builds the navigation rule
 * it keeps.
 */
#include "cloud/open_cloud_project.hpp"

#include <algorithm>
#include <utility>

#include "cloud/cloud_origin.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/session_map.hpp"
#include "project_windows/project_webview.hpp"
#include "window_vocabulary/labels.hpp"

namespace cloud {

namespace {

// The window is focused before the web view. A failure to get or focus the window returns before
// the web view is touched.
support::Status bring_forward(const framework::Webview& found) {
  TRY_ASSIGN(const framework::Window window, found.window());
  TRY(window.set_focus());
  return found.set_focus();
}

// True when the caller itself holds a local session, or when any web view in its window carries a
// cloud label. By this point no web view for the requested uid exists, since open_locked looked it
// up first.
support::Result<bool> window_holds_project(const framework::Webview& caller,
                                           const project_sessions::LocalSessions& sessions) {
  if (sessions.contains(caller.label())) return true;
  TRY_ASSIGN(const framework::Window window, caller.window());
  return std::ranges::any_of(window.webviews(), [](const framework::Webview& webview) {
    return window_vocabulary::is_cloud_label(webview.label());
  });
}

// The steps under the map lock. BLOCKING: the lock, and the window steps,
// which wait for the UI thread.
support::Status open_locked(const framework::App& app, const framework::Webview& caller, const std::string& uid,
                            const project_sessions::UpdateInstallingQuery& update_installing) {
  TRY_ASSIGN(const auto map, project_sessions::session_map(app));
  TRY_ASSIGN(auto sessions, map->lock());
  // This is checked before the label lookup, so an installing update refuses even a project that
  // is already open.
  TRY_ASSIGN(const bool installing, update_installing());
  if (installing) return support::fail(cloud_update_installing_text);

  const framework::Label label = "cloud-" + uid;
  if (const auto found = app.webview(label)) return bring_forward(*found);

  TRY_ASSIGN(const bool occupied, window_holds_project(caller, *sessions));
  if (occupied) return support::fail(close_current_project_text);

  TRY_ASSIGN(const auto address, cloud_editor_address(uid));
  framework::WebviewConfig description;
  description.label = label;
  description.url = address.href();
  description.navigation_filter = cloud_url_filter("/edit/" + uid);
  description.auto_resize = true;
  return project_windows::attach_project_webview(app, caller, std::move(description));
}

}  // namespace

support::Result<support::url::Url> cloud_editor_address(const std::string& uid) {
  TRY_ASSIGN(const auto root, support::url::Url::parse(std::string(custom_scheme_origin) + "/"));
  return root.join("/edit/" + uid);
}

framework::NavigationFilter cloud_url_filter(std::string held_path) {
  return [held_path = std::move(held_path)](const support::url::Url& url) {
    return is_cloud_origin_url(url) && url.path() == held_path;
  };
}

support::tasks::Task<support::Result<support::Json>> open_cloud_project(
    framework::Webview caller, framework::App app, std::string uid,
    project_sessions::UpdateInstallingQuery update_installing) {
  if (!is_valid_project_uid(uid)) co_return support::fail(choose_in_launcher_text);
  auto open = [app, caller = std::move(caller), uid = std::move(uid),
               update_installing = std::move(update_installing)] {
    return open_locked(app, caller, uid, update_installing);
  };
  // A failure of the blocking job, or of open_locked, becomes the command's error; success answers
  // JSON null.
  CO_TRY(co_await app.runtime().run_blocking(std::move(open)));
  co_return support::Json(nullptr);
}

}  // namespace cloud
