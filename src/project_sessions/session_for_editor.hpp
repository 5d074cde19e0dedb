#pragma once

// How an editor page's command finds its project: the session kept under the
// label of the window that hosts the calling web view, provided the caller is
// that session's editor web view. Anything else (a launcher page, another web
// view of the same window, a window without a project, a web view the
// framework no longer knows) answers the command's own `failure_text`.
//
// The caller holds the LocalSessionMap lock and passes what it guards; the
// reference answered is valid while that lock is held and the entry stays.
// Reads the framework's registry only: any thread.

#include <functional>
#include <string_view>

#include "framework/app.hpp"
#include "project_sessions/local_session.hpp"

namespace project_sessions {

support::Result<std::reference_wrapper<LocalSession>> session_for_editor(LocalSessions& sessions,
                                                                         const framework::Webview& caller,
                                                                         std::string_view failure_text);

}  // namespace project_sessions
