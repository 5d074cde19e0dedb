#pragma once

// The command save_export: the editor page of an open local project hands
// the user a font its runtime has prepared under `token`: the runtime's
// answer to a GET of "api/download/<token>" (any status outside 400 to 599, a
// redirect's included, is the export: its whole body) is saved where the
// user chooses (save_exported_font). Answers null, saved or cancelled.
//
// Errors: a `format` other than "otf", "ttf", "woff", "woff2", "zip" byte
// for byte, or a `token` that is not 27 ASCII letters, digits, "-" or "_"
// (invalid_export_text), before anything else, the caller included; the
// map's poisoned lock; a caller that is not the editor web view of its
// window's session (active_editor_required_text); the URL parser's text;
// the client's (runtime_client); a failed exchange ("error sending request
// for url (<address>): <detail>") or a status from 400 to 599 ("HTTP status
// client error (404 Not Found) for url (<address>)" or its server form);
// save_exported_font's texts, or the task runtime's for a task that failed.
//
// Threads: a task. The map is taken with with_lock (no worker waits for it)
// for the lookup only; the download and the save are blocking-pool jobs with
// nothing locked, so the project may close meanwhile.

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

inline constexpr const char* invalid_export_text = "Invalid export";

bool is_export_format(std::string_view format);
bool is_export_token(std::string_view token);

support::tasks::Task<support::Result<support::Json>> save_export(framework::Webview caller, framework::App app,
                                                                 std::string token, std::string format,
                                                                 std::string name);

}  // namespace project_sessions
