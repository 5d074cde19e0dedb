#pragma once

// One open local project, and the map of all of them keyed by the label of
// the launcher window that hosts each project's editor web view.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "framework/labels.hpp"
#include "project_sessions/runtime/workspace_folder.hpp"
#include "support/poison_mutex.hpp"
#include "support/process/child.hpp"
#include "support/url/url.hpp"

namespace project_sessions {

// Owns its runtime process handles and its workspace folder; moved into the
// map, never copied. Dropping it closes the handles still held (closing
// standard input lets a runtime that was never stopped end by itself) and then
// deletes the workspace folder. It never terminates the runtime and never
// waits for it: call stop_local_session first for that.
struct LocalSession {
  LocalSession(support::process::Child runtime, framework::Label editor, std::filesystem::path project_path,
               support::url::Url runtime_address, WorkspaceFolder folder)
      : child(std::move(runtime)),
        editor_label(std::move(editor)),
        project(std::move(project_path)),
        address(std::move(runtime_address)),
        workspace(std::move(folder)) {}
  LocalSession(LocalSession&&) = default;
  LocalSession& operator=(LocalSession&&) = default;
  // The runtime's pipes close before the workspace folder goes.
  ~LocalSession() {
    (void)child.take_stdin();
    (void)child.take_stdout();
    (void)child.take_stderr();
  }

  support::process::Child child;
  framework::Label editor_label;
  std::filesystem::path project;
  support::url::Url address;
  std::optional<std::filesystem::path> original;
  WorkspaceFolder workspace;
};

using LocalSessions = std::map<framework::Label, LocalSession>;
using LocalSessionMap = support::PoisonMutex<LocalSessions>;

}  // namespace project_sessions
