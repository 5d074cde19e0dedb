/*
 * Splits a received request head into its request line and header lines, looks headers up by
 * case-insensitive name, and cuts whole requests off the front of a connection's buffer;
 * take_request finds the blank line ending the head, parses it, and uses the Content-Length value
 * to decide whether the body has arrived.
 */
#include "common/http/raw_request.hpp"

#include <algorithm>
#include <charconv>

namespace test_support::http {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  // std::ranges::equal also compares lengths, so "Host" never matches "Hostname".
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Only spaces and tabs are stripped.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

RawRequest parse_head(std::string_view head) {
  RawRequest request;
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    // A last line without CRLF is taken whole, and the loop ends once the head is used up.
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
    if (first) {
      // The first line is the request line even when it is empty; later empty lines are dropped.
      request.request_line = line;
      first = false;
    } else if (!line.empty()) {
      request.header_lines.emplace_back(line);
    }
  }
  return request;
}

}  // namespace

std::optional<std::string> RawRequest::header(std::string_view name) const {
  for (const std::string& line : header_lines) {
    const auto colon = line.find(':');
    // Lines without a colon are skipped, and the first match wins over later repeats.
    if (colon != std::string::npos && same_name(std::string_view(line).substr(0, colon), name))
      return std::string(trim_blanks(std::string_view(line).substr(colon + 1)));
  }
  return std::nullopt;
}

std::optional<RawRequest> take_request(std::string& received) {
  const auto head_end = received.find("\r\n\r\n");
  if (head_end == std::string::npos) return std::nullopt;
  RawRequest request = parse_head(std::string_view(received).substr(0, head_end));
  std::size_t body_length = 0;
  if (const auto length = request.header("Content-Length"))
    std::from_chars(length->data(), length->data() + length->size(), body_length);
  const std::size_t body_start = head_end + 4;
  // With "Content-Length: 3" and only "ab" after the blank line, 2 < 3, so nothing is taken and
  // `received` stays as it was; the head is parsed again on the next call.
  if (received.size() - body_start < body_length) return std::nullopt;
  request.body = received.substr(body_start, body_length);
  // Removes exactly this request, leaving any bytes of the next one at the front.
  received.erase(0, body_start + body_length);
  return request;
}

}  // namespace test_support::http
