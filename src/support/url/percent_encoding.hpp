#pragma once

// Percent-encoding of URL parts. Each part of a URL escapes its own set of
// bytes; the sets below grow from the smallest to the largest. Text is
// UTF-8, and every byte of a non-ASCII character is escaped, which is the
// same as escaping the character's UTF-8 encoding.

#include <string>
#include <string_view>

namespace support::url::detail {

enum class EncodeSet {
  c0_control,     // C0 controls and bytes above '~': opaque hosts and paths
  fragment,       // + space " < > `
  query,          // c0_control + space " # < >
  special_query,  // query + ' (queries of special URLs)
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] |
};

bool is_in_encode_set(unsigned char byte, EncodeSet set);

// Appends "%" and two upper-case hex digits.
void append_percent_byte(std::string& out, unsigned char byte);

void append_percent_encoded(std::string& out, char byte, EncodeSet set);
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// Turns each "%" followed by two hex digits into its byte; any other "%"
// stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace support::url::detail
