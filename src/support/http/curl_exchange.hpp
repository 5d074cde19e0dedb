#pragma once

// One request/response exchange on one libcurl easy handle.

#include <curl/curl.h>

#include "support/http/client.hpp"
#include "support/http/message.hpp"
#include "support/result.hpp"

namespace support::http {

// BLOCKING. `easy` has default options (apart from its share); the
// exchange sets every option it relies on.
Result<Response> run_exchange(CURL* easy, const ClientSettings& settings, const Request& request,
                              const BodyReceiver& receiver, const Progress& progress);

}  // namespace support::http
