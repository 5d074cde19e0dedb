/*
 * Turns the host text of a URL into its serialised form. Bracketed text goes to the IPv6 parser,
 * special schemes take the domain route and all others the opaque route. The domain route
 * percent-decodes, lower-cases and checks the name. It then sends a name whose last label is a
 * number through the IPv4 parser and serialiser.
 */
#include "support/url/host.hpp"

#include "support/url/errors.hpp"
#include "support/url/ip_address.hpp"
#include "support/url/percent_encoding.hpp"

namespace support::url::detail {

namespace {

bool is_forbidden_host_byte(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Domain bytes are checked after percent-decoding, and must in addition avoid '%', C0 controls
  // and DEL.
  return is_forbidden_host_byte(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

bool has_punycode_label(std::string_view domain) {
  std::size_t start = 0;
  while (true) {
    // Tests the start of every label, so "a.xn--b" is caught. The domain is already lower-cased,
    // so "XN--" is caught too.
    if (domain.substr(start).starts_with("xn--")) return true;
    const std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

Result<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(c)) return fail(std::string(error_text::invalid_domain_character));
  }
  std::string host;
  append_percent_encoded(host, input, EncodeSet::c0_control);
  return host;
}

Result<std::string> parse_domain(std::string_view input) {
  // Decoding comes first, so "%41" is checked and lower-cased as 'A'. Any decoded byte of 0x80 or
  // more is refused as needing IDNA.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return fail(std::string(error_text::invalid_international_domain_name));
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (has_punycode_label(domain)) return fail(std::string(error_text::invalid_international_domain_name));
  for (char c : domain) {
    if (is_forbidden_domain_byte(c)) return fail(std::string(error_text::invalid_domain_character));
  }
  if (ends_in_a_number(domain)) {
    TRY_ASSIGN(const std::uint32_t address, parse_ipv4(domain));
    return serialize_ipv4(address);
  }
  return domain;
}

}  // namespace

Result<std::string> parse_host(std::string_view input, bool special) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return fail(std::string(error_text::invalid_ipv6_address));
    TRY_ASSIGN(const Ipv6Address address, parse_ipv6(input.substr(1, input.size() - 2)));
    return "[" + serialize_ipv6(address) + "]";
  }
  return special ? parse_domain(input) : parse_opaque_host(input);
}

}  // namespace support::url::detail
