/*
 * Builds a form-encoded string from name/value pairs. Each byte is encoded on its own, so a
 * multi-byte UTF-8 character becomes several %XX triples.
 */
#include "support/url/form_urlencoded.hpp"

#include <string_view>

#include "support/url/percent_encoding.hpp"

namespace support::url {

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

void append_form_encoded(std::string& out, std::string_view text) {
  for (char c : text) {
    if (is_kept(c)) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      detail::append_percent_byte(out, static_cast<unsigned char>(c));
    }
  }
}

}  // namespace

std::string form_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Every pair writes at least '=', so out is empty only before the first pair, and '&' goes
    // between all pairs, even empty ones.
    if (!out.empty()) out += '&';
    append_form_encoded(out, name);
    out += '=';
    append_form_encoded(out, value);
  }
  return out;
}

}  // namespace support::url
