#pragma once

// The setup hook and the run-event handler. Both run on the UI thread.

#include "framework/app.hpp"
#include "framework/run_event.hpp"
#include "shell/project_close_request.hpp"

namespace shell {

// Installs the menus, maximizes the launcher window on a first start (no
// ".window-state.json" yet) and titles it after the product.
support::Status prepare_launcher(const framework::App& app);

// Exit: answers every editor relay under way with 502 and ends the editor
// transport's I/O threads, then stops every open local project. A close
// request of a window showing a project: refused, and the project closed
// (close_project_of_window). Destroyed: the
// window's menu state goes and its session is stopped off the UI thread.
// Focus gained: the window gets its menu bar. Never fails.
void handle_run_event(const framework::App& app, framework::RunEvent& event);

// The title a product name gives the launcher window: "vanto" becomes
// "vanto.app", anything else stays as it is.
std::string launcher_title(const std::optional<std::string>& product_name);

}  // namespace shell
