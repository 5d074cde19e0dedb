#pragma once

// The command cloud_projects: a launcher page lists the user's cloud
// projects. It is also where the cloud session comes into being: each call
// signs in afresh through the local runtime and replaces the session.
//
// In this order, the first failure answering:
//  1. (launcher pages only: the command table has refused other callers,
//     before any file is read);
//  2. read_cloud_site on the blocking pool (its texts; "Invalid cloud site");
//  3. local_runtime_path (its text);
//  4. a sign-in run of the runtime (request_cloud_authorization, within the
//     sign-in limit of cloud_run_limits; its text);
//  5. the new session (the site, the runtime, the credential, the clock's
//     reading after the sign-in plus the credential's lifetime) put into the
//     slot, whatever was there before dropped; from here on it stays, however
//     the call ends;
//  6. GET /desktop/client/fonts through send_cloud_request: a status outside
//     200-299 reads "Could not load cloud projects (<code> <reason>). Try
//     again.";
//  7. with no project web view ("editor-…", "cloud-…") anywhere, the
//     caller's window and then the caller take the focus (failures ignored),
//     the test and the focus in one step on the UI thread;
//  8. the body as JSON (the parser's text); its "projects" member must be an
//     array, else "Invalid project list". The answer is that array as it
//     came.
// A failure before step 5 leaves an earlier session as it was.
//
// Threads: a task. The file and the sign-in run on the blocking pool; the
// slot's asynchronous lock is held for step 5 only, behind any refresh under
// way. Two calls at once each sign in; the later replacement stays.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

inline constexpr const char* projects_path = "/desktop/client/fonts";
inline constexpr const char* invalid_project_list_text = "Invalid project list";

support::tasks::Task<support::Result<support::Json>> cloud_projects(framework::Webview caller, framework::App app);

}  // namespace cloud
