#pragma once

// The command cloud_projects: a launcher page lists the user's cloud
// projects. It is also where the cloud session comes into being: each call
// signs in afresh through the local runtime (within the sign-in limit of
// cloud_run_limits) and puts the new session into the slot, replacing
// whatever was there; from then on it stays, however the call ends. The
// listing is GET /desktop/client/fonts through send_cloud_request; with no
// project web view ("editor-…", "cloud-…") anywhere, the caller's window
// and then the caller take the focus (failures ignored). Answers the
// listing's "projects" array as it came.
//
// Errors, before the sign-in, leaving an earlier session as it was: the
// cloud site's texts (read_cloud_site; "Invalid cloud site") and
// local_runtime_path's; the sign-in's (request_cloud_authorization). After
// it: a status outside 200-299 ("Could not load cloud projects (<code>
// <reason>). Try again."), the JSON parser's text, or a body without a
// "projects" array (invalid_project_list_text).
//
// Threads: a task. The file and the sign-in run on the blocking pool; the
// slot's asynchronous lock is held only to put the session in, behind any
// refresh under way. Two calls at once each sign in; the later replacement
// stays. The focus test and the focus are one step on the UI thread.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

inline constexpr const char* projects_path = "/desktop/client/fonts";
inline constexpr const char* invalid_project_list_text = "Invalid project list";

support::tasks::Task<support::Result<support::Json>> cloud_projects(framework::Webview caller, framework::App app);

}  // namespace cloud
