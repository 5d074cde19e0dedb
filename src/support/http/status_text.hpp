#pragma once

// How an HTTP status and a failed exchange read in the texts pages show.
//
//   status_with_reason(404)  "404 Not Found"
//   status_with_reason(599)  "599 <unknown status code>"
//   status_error_text(404, url)
//     "HTTP status client error (404 Not Found) for url (<url>)"; 5xx reads
//     "HTTP status server error (…)"; any other status has none (nullopt)
//   sending_failure_text(url, detail)
//     "error sending request for url (<url>): <detail>"
//
// The reason phrases are the standard ones of the IANA status registry; a
// code without one shows "<unknown status code>" in its place.

#include <optional>
#include <string>
#include <string_view>

namespace support::http {

std::optional<std::string_view> standard_reason_phrase(int status);
std::string status_with_reason(int status);
std::optional<std::string> status_error_text(int status, std::string_view url);
std::string sending_failure_text(std::string_view url, std::string_view detail);

}  // namespace support::http
