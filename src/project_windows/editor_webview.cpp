/*
 * Opens or focuses a local project's editor web view and supplies its navigation filter. A new
 * view starts at the editor scheme's root.
 */
#include "project_windows/editor_webview.hpp"

#include "project_windows/project_webview.hpp"
#include "window_vocabulary/editor_origin.hpp"

namespace project_windows {

support::Status open_editor_webview(const framework::App& app, const framework::Webview& caller,
                                    const framework::Label& label) {
  // Reusing an existing view means repeated opens never build a second view under one label.
  if (auto existing = app.webview(label)) return existing->set_focus();
  framework::WebviewConfig description;
  description.label = label;
  description.url = editor_start_address;
  description.navigation_filter = editor_url_filter;
  description.auto_resize = true;
  return attach_project_webview(app, caller, std::move(description));
}

bool editor_url_filter(const support::url::Url& url) { return window_vocabulary::is_editor_origin_url(url); }

}  // namespace project_windows
