#pragma once

// The control command that puts a project web view into a launcher window
// as the project commands do: in a task on the application's runtime, off
// the UI thread, the control thread waiting for the task.
//   {"attach_project": {"caller", "label", "url"}}  attach_project_webview with
//       that label and start address, auto-resize on, no navigation filter

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

framework::Result<support::Json> attach_project(const framework::App& app, const support::Json& options);

}  // namespace e2e_app
