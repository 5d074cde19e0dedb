/*
 * Checks the refusal prefixes, then the address prefix, whose remainder is trimmed, parsed and
 * accepted only in the form is_runtime_address requires.
 */
#include "project_sessions/runtime/announcement_line.hpp"

#include <array>
#include <string>

#include "support/text/whitespace.hpp"

namespace project_sessions {
namespace {

constexpr std::array<std::string_view, 2> refusal_prefixes = {
    "Project could not be created:",
    "Project could not be opened:",
};

constexpr std::string_view loopback_host = "127.0.0.1";

bool is_runtime_address(const support::url::Url& url) {
  return url.scheme() == "http" && url.host() == loopback_host && url.port().has_value() && url.path() == "/" &&
         !url.query().has_value();
}

}  // namespace

support::Result<support::url::Url> parse_announcement_line(std::string_view line) {
  for (const std::string_view prefix : refusal_prefixes) {
    if (line.starts_with(prefix)) return support::fail(std::string(line));
  }
  // The prefix's trailing space is part of the match, so a line that ends right after the colon
  // counts as unexpected.
  if (!line.starts_with(address_prefix))
    return support::fail(std::string(unexpected_response_text) + std::string(line));

  const std::string_view written = support::text::trim_whitespace(line.substr(address_prefix.size()));
  TRY_ASSIGN(support::url::Url address, support::url::Url::parse(written));
  if (!is_runtime_address(address)) return support::fail(std::string(invalid_address_text));
  return address;
}

}  // namespace project_sessions
