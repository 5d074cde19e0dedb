#pragma once

// The editor web view of a local project: "editor-<n>", at the root of the
// `vanto-editor` scheme, inside the launcher window that opened the project.

#include "framework/app.hpp"
#include "support/url/url.hpp"

namespace project_windows {

inline constexpr const char* editor_start_address = "vanto-editor://localhost";

// When a web view with that label exists, only focuses it (its error text on
// failure): the caller stays shown and the menu source is not touched.
// Otherwise attaches a new one (attach_project_webview): that label, the
// editor scheme's root, editor_url_filter, auto-resize on. For command tasks.
support::Status open_editor_webview(const framework::App& app, const framework::Webview& caller,
                                    const framework::Label& label);

// The navigation filter of editor web views: exactly the editor origin's
// addresses (window_vocabulary::is_editor_origin_url), in either form; any
// path, query and fragment. Pure; any thread.
bool editor_url_filter(const support::url::Url& url);

}  // namespace project_windows
