#include "support/http/response_head_reader.hpp"

#include <charconv>
#include <string>

namespace support::http {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view without_line_ending(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// "HTTP/1.1 200 OK" or "HTTP/2 200" -> 200; 0 when unreadable.
int status_of(std::string_view status_line) {
  const auto space = status_line.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string_view rest = status_line.substr(space + 1);
  int status = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), status);
  return error == std::errc() ? status : 0;
}

bool is_interim(int status) { return status >= 100 && status < 200; }

}  // namespace

void ResponseHeadReader::add_line(std::string_view raw_line) {
  const std::string_view line = without_line_ending(raw_line);
  if (line.starts_with("HTTP/")) {
    // A new head replaces whatever came before it (interim responses).
    headers_.clear();
    status_ = status_of(line);
    head_complete_ = false;
    return;
  }
  if (line.empty()) {
    if (!is_interim(status_)) head_complete_ = true;
    return;
  }
  // Lines after the final head are trailers, which are not header fields.
  if (head_complete_) return;
  if (is_blank(line.front())) {
    // An obsolete folded continuation of the previous field's value.
    if (!headers_.empty()) {
      const std::string_view more = trim_blanks(line);
      std::string& value = headers_.back().value;
      if (!more.empty()) value += value.empty() ? std::string(more) : " " + std::string(more);
    }
    return;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  headers_.push_back(Header{std::string(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1)))});
}

}  // namespace support::http
