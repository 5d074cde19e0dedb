#pragma once

// Process-wide libcurl start-up and its error texts.

#include <curl/curl.h>

#include <string>

#include "support/result.hpp"

namespace support::http {

// Initialises libcurl the first time it is called, from whichever thread;
// later calls return the first outcome. libcurl is never shut down: clients
// may live until the process ends.
Status ensure_curl_initialized();

// libcurl's text for the code, followed by the detail that libcurl left in
// the transfer's error buffer when there is one ("Timeout was reached:
// Operation timed out after 300 milliseconds with 0 bytes received").
std::string describe_curl_error(CURLcode code, const char* detail);

}  // namespace support::http
