/*
 * Holds the failure messages that the host, IP address and parser code return through fail(). Each
 * is a compile-time string view, turned into a std::string where it is returned.
 */
#pragma once

// The error texts of URL parsing. Callers and tests compare them as written.

#include <string_view>

namespace support::url::error_text {

inline constexpr std::string_view empty_host = "empty host";
inline constexpr std::string_view invalid_international_domain_name = "invalid international domain name";
inline constexpr std::string_view invalid_port_number = "invalid port number";
inline constexpr std::string_view invalid_ipv4_address = "invalid IPv4 address";
inline constexpr std::string_view invalid_ipv6_address = "invalid IPv6 address";
inline constexpr std::string_view invalid_domain_character = "invalid domain character";
inline constexpr std::string_view relative_url_without_base = "relative URL without a base";
// Returned when input without a scheme meets a base with an opaque path, unless the input starts
// with '#'.
inline constexpr std::string_view relative_url_with_opaque_base = "relative URL with a cannot-be-a-base base";
inline constexpr std::string_view url_too_long = "URLs more than 4 GB are not supported";
inline constexpr std::string_view invalid_scheme = "invalid scheme";
inline constexpr std::string_view cannot_change_scheme = "cannot change the scheme";

}  // namespace support::url::error_text
