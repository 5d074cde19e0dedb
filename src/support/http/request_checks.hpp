#pragma once

// Checks that a request can be written on the wire as given: a method or
// header that would smuggle a line break (or cut a C string short) is
// refused instead of sent.

#include "support/http/message.hpp"
#include "support/result.hpp"

namespace support::http {

Status check_request(const Request& request);

}  // namespace support::http
