/*
 * Parses and serialises the IP addresses of URL hosts. IPv4 text is split on dots and each part is
 * read as decimal, hex or octal, with the last part filling the remaining bytes. ends_in_a_number
 * decides beforehand whether a domain must be IPv4. IPv6 is read into eight 16-bit groups, with
 * "::" compression and an optional dotted IPv4 tail, and is written back in lower-case hex.
 */
#include "support/url/ip_address.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "support/url/errors.hpp"

namespace support::url::detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Accepts both hex letter cases and refuses digits at or above the radix, so '8' fails in octal
// and 'a' fails in decimal.
std::optional<int> digit_value(char c, int radix) {
  int value = 0;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else {
    return std::nullopt;
  }
  if (value >= radix) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// Values above 2^32 never make a valid address, so they are clamped there
// rather than allowed to overflow.
constexpr std::uint64_t ipv4_number_ceiling = std::uint64_t{1} << 32;

// Empty text has no number, but a lone "0x" does: the prefix is removed and the empty loop leaves
// 0. A lone "0" stays decimal, while "010" is read as octal 8.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text.starts_with('0')) {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const std::optional<int> digit = digit_value(c, radix);
    if (!digit) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(*digit);
    // Clamping keeps the value within 64 bits for long digit runs. It still fails every later
    // range check, since 2^32 exceeds every allowed part.
    if (value > ipv4_number_ceiling) value = ipv4_number_ceiling;
  }
  return value;
}

std::unexpected<std::string> invalid_ipv4() { return fail(std::string(error_text::invalid_ipv4_address)); }
std::unexpected<std::string> invalid_ipv6() { return fail(std::string(error_text::invalid_ipv6_address)); }

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // A single trailing dot is ignored. An empty domain or a lone "." leaves no label to test and is
  // not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_digit(c);
  // The digit test catches parts such as "09" that parse_ipv4_number rejects as octal. Such a host
  // still counts as IPv4 and then fails in parse_ipv4.
  return all_digits || parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view text) {
  std::vector<std::string_view> parts = split_on_dots(text);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return invalid_ipv4();

  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return invalid_ipv4();
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return invalid_ipv4();
  }
  // The last number fills the bytes the other parts left: 4 parts leave one
  // byte, 1 part leaves all four.
  const std::size_t last_bytes = 5 - numbers.size();
  // With last_bytes bytes left, the limit is 2^(8*last_bytes). For "127.1" the parts are 127 and 1
  // and last_bytes is 3, so 1 must be below 2^24; the address is then 127<<24 plus 1, which
  // serialises as 127.0.0.1.
  if (numbers.back() >= (std::uint64_t{1} << (8 * last_bytes))) return invalid_ipv4();

  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    // Part i lands in byte 3-i counted from the low end, so the first part is always the highest
    // byte.
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

Result<Ipv6Address> parse_ipv6(std::string_view text) {
  Ipv6Address address{};
  std::size_t group_index = 0;
  // Holds the group index where the groups after "::" begin. The "::" itself uses up one index, so
  // "1::2" reads 1 into index 0 and 2 into index 2.
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto at = [&](std::size_t index) -> int {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : -1;
  };
  constexpr int end = -1;

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return invalid_ipv6();
    pointer += 2;
    ++group_index;
    compress = group_index;
  }

  while (at(pointer) != end) {
    if (group_index == 8) return invalid_ipv6();
    if (at(pointer) == ':') {
      if (compress) return invalid_ipv6();
      ++pointer;
      ++group_index;
      compress = group_index;
      continue;
    }

    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != end) {
      const std::optional<int> digit = digit_value(static_cast<char>(at(pointer)), 16);
      if (!digit) break;
      value = value * 16 + static_cast<unsigned>(*digit);
      ++pointer;
      ++length;
    }

    if (at(pointer) == '.') {
      // An embedded IPv4 address fills the last two groups.
      if (length == 0) return invalid_ipv6();
      // The hex digits just read were really the first IPv4 number, so the pointer goes back to
      // read them again as decimal.
      pointer -= length;
      if (group_index > 6) return invalid_ipv6();
      int numbers_seen = 0;
      while (at(pointer) != end) {
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) return invalid_ipv6();
          ++pointer;
        }
        if (!is_digit(static_cast<char>(at(pointer)))) return invalid_ipv6();
        std::optional<unsigned> ipv4_byte;
        while (is_digit(static_cast<char>(at(pointer)))) {
          const auto number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_byte) {
            ipv4_byte = number;
          } else if (*ipv4_byte == 0) {
            return invalid_ipv6();  // no leading zeros
          } else {
            ipv4_byte = *ipv4_byte * 10 + number;
          }
          if (*ipv4_byte > 255) return invalid_ipv6();
          ++pointer;
        }
        address[group_index] = static_cast<std::uint16_t>(address[group_index] * 0x100 + *ipv4_byte);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++group_index;
      }
      if (numbers_seen != 4) return invalid_ipv6();
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A lone trailing ':' as in "1:" fails. In "1::" the second ':' is seen at the loop's top
      // and starts the compression.
      if (at(pointer) == end) return invalid_ipv6();
    } else if (at(pointer) != end) {
      return invalid_ipv6();
    }
    address[group_index] = static_cast<std::uint16_t>(value);
    ++group_index;
  }

  if (compress) {
    // Move the groups after "::" to the end; the zeros fill the gap.
    std::size_t swaps = group_index - *compress;
    group_index = 7;
    while (group_index != 0 && swaps > 0) {
      // Swaps from the last group backwards, leaving zeros where the moved groups were. In "1::2",
      // compress is 2 and one group follows it, so index 2 swaps with index 7.
      std::swap(address[group_index], address[*compress + swaps - 1]);
      --group_index;
      --swaps;
    }
  } else if (group_index != 8) {
    return invalid_ipv6();
  }
  return address;
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of at least two zero groups is written as "::".
  std::optional<std::size_t> compress;
  // Starting longest at 1 and comparing with a strict > has two effects. Single zero groups are
  // written as "0", and the first of equal runs wins: groups 1,0,0,2,0,0,3,4 give "1::2:0:0:3:4".
  std::size_t longest = 1;
  for (std::size_t start = 0; start < address.size();) {
    if (address[start] != 0) {
      ++start;
      continue;
    }
    std::size_t stop = start;
    while (stop < address.size() && address[stop] == 0) ++stop;
    if (stop - start > longest) {
      longest = stop - start;
      compress = start;
    }
    start = stop;
  }

  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t index = 0; index < address.size(); ++index) {
    if (compress && index == *compress) {
      out += index == 0 ? "::" : ":";
      index += longest - 1;
      continue;
    }
    const std::uint16_t group = address[index];
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (group >> shift) & 0xFu;
      // Leading zero nibbles are skipped but the last nibble never is, so a zero group prints "0"
      // and 0x00ab prints "ab".
      if (leading && digit == 0 && shift != 0) continue;
      leading = false;
      out += digits[digit];
    }
    if (index != 7) out += ':';
  }
  return out;
}

}  // namespace support::url::detail
