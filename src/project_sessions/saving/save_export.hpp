#pragma once

// The command save_export: the editor page of an open local project hands
// the user a font its runtime has prepared under `token`.
//
// In this order, the first failure answering:
//  1. `format` one of "otf", "ttf", "woff", "woff2", "zip" byte for byte, and
//     `token` 27 ASCII letters, digits, "-" or "_": else "Invalid export",
//     before anything else, the caller included;
//  2. the map locked (the poisoned lock's text); the caller the editor web
//     view of its window's session, else "Active editor required";
//     "api/download/<token>" resolved against the session's address (the URL
//     parser's text); the map released;
//  3. a client of the editor transport's kind (runtime_client; its text);
//     GET of that address, no body, no headers of its own: a failed exchange
//     reads "error sending request for url (<address>): <detail>", a status
//     from 400 to 599 "HTTP status client error (404 Not Found) for url
//     (<address>)" or its server form. Any other status, a redirect's
//     included, is the export: its whole body;
//  4. save_exported_font (the name filtered, export_save_task on the
//     blocking pool): its text, or the task runtime's text for a task that
//     failed.
// Answers null, saved or cancelled.
//
// Threads: a task. The map is taken with with_lock (no worker waits for it)
// for step 2 only; the download and the save are blocking-pool jobs with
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
