#pragma once

// The control command that opens a local project with the stand-in runtime
// the way the shell's project opening does, for tests and benchmarks of the
// editor scheme:
//   {"open_stand_in_project": {"caller", "label", "project"}}
// On the blocking pool it takes the session map and holds it while the
// stand-in starts for `project` and announces its address and while
// open_editor_webview puts the editor web view `label` into the caller's
// window; then it keeps the session under the window's label and lets the
// map go. The new page's first requests thus wait for the map and then find
// their session. The stand-in inherits the program's environment (its
// control folder included). Answers {"address": the runtime's address}, or
// the failure's text.

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

framework::Result<support::Json> open_stand_in_project(const framework::App& app, const support::Json& options);

}  // namespace e2e_app
