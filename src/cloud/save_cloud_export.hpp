#pragma once

// The command save_cloud_export: a cloud editor page hands the user a font
// the cloud service has exported under `ticket`: GET
// /desktop/client/export?uid=<uid>&ticket=<ticket> (form-urlencoded) through
// send_cloud_request, whole, and only then the save dialog
// (save_exported_font). Answers true when saved, false when the user
// cancelled.
//
// Errors: a caller that is not "cloud-" and a valid uid, exact case
// (cloud_editor_required_text), before the arguments are looked at; a
// `ticket` not of 1 to 2048 bytes or a `format` other than "otf", "ttf",
// "woff", "woff2", "zip" byte for byte (invalid_cloud_export_text); a status
// outside 200-299, send_cloud_request's own bare statuses included ("Could
// not download the exported font (<code> <reason>)."); an answer that is no
// font file (is_font_download: invalid_font_download_text);
// save_exported_font's texts.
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

// Whether an answer of the service is a font file: a body, and a
// "content-type" of visible ASCII and tabs whose media type (all before the
// first ";", untrimmed, case kept) is "application/octet-stream".
bool is_font_download(const framework::SchemeResponse& answer);

support::tasks::Task<support::Result<support::Json>> save_cloud_export(framework::Webview caller, framework::App app,
                                                                       std::string ticket, std::string format,
                                                                       std::string name);

}  // namespace cloud
