#pragma once

// What a header field may hold on the wire, checked wherever a field is
// written out or handed on: a name is an RFC 9110 token, and a value holds
// no CR, LF or NUL, which would end its line early, start a forged one, or
// cut a C string short. Pure; any thread.

#include <string_view>

namespace support::http {

bool is_field_name(std::string_view name);

bool is_safe_field_value(std::string_view value);

}  // namespace support::http
