#pragma once

// The command save_cloud_export: a cloud editor page hands the user a font
// the cloud service has exported under `ticket`. The download comes first,
// whole; the save dialog opens only once it has arrived.
//
// In this order, the first failure answering:
//  1. a caller that is not "cloud-" and a valid uid (exact case): "Cloud
//     editor required", before the arguments are looked at;
//  2. `ticket` of 1 to 2048 bytes and `format` one of "otf", "ttf", "woff",
//     "woff2", "zip" byte for byte: else "Invalid cloud export";
//  3. GET /desktop/client/export?uid=<uid>&ticket=<ticket>, form-urlencoded,
//     through send_cloud_request (whose own failures are bare statuses: 401
//     without a session, 502, 503);
//  4. a status outside 200-299: "Could not download the exported font
//     (<code> <reason>).";
//  5. a "content-type" of visible ASCII and tabs whose media type (all
//     before the first ";", untrimmed, case kept) is
//     "application/octet-stream", and a body: else "Invalid font download.";
//  6. save_exported_font (the name filtered, the save dialog and the file on
//     the blocking pool): its text.
// Answers true when saved, false when the user cancelled.
//
// Threads: a task holding no lock of its own; the session slot is taken
// inside send_cloud_request. Exports run side by side, each with its dialog.

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace cloud {

inline constexpr const char* cloud_editor_required_text = "Cloud editor required";
inline constexpr const char* invalid_cloud_export_text = "Invalid cloud export";
inline constexpr const char* invalid_font_download_text = "Invalid font download.";
inline constexpr std::size_t ticket_limit = 2048;

// The download request of uid's export `ticket`, as the scheme hands its own
// requests to send_cloud_request.
framework::SchemeRequest export_download_request(std::string_view uid, std::string_view ticket);

// Whether an answer of the service is a font file (step 5 above).
bool is_font_download(const framework::SchemeResponse& answer);

support::tasks::Task<support::Result<support::Json>> save_cloud_export(framework::Webview caller, framework::App app,
                                                                       std::string ticket, std::string format,
                                                                       std::string name);

}  // namespace cloud
