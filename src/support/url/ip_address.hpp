#pragma once

// IPv4 and IPv6 addresses in URL hosts, read with the lenient forms that
// browsers accept ("127.1", "0x7f.1", "[::ffff:1.2.3.4]") and written in
// their one canonical form.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last dot-separated label (ignoring one trailing dot) is a
// number, decimal or "0x" hex; such a host must then be an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// One to four parts, each decimal, "0x" hex or "0" octal; the last part
// fills all remaining bytes. Fails with "invalid IPv4 address".
Result<std::uint32_t> parse_ipv4(std::string_view text);

// The text between the brackets. Fails with "invalid IPv6 address".
Result<Ipv6Address> parse_ipv6(std::string_view text);

std::string serialize_ipv4(std::uint32_t address);

// Lower-case hex, the first longest run of two or more zero groups as "::".
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace support::url::detail
