/*
 * Builds the bytes a project run announces with. Steered raw bytes go out as they are; otherwise
 * the steered or default line gets its placeholders filled and a line feed added.
 */
#include "announce.hpp"

namespace stand_in {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  // The search resumes past the inserted value, so a value that holds the placeholder is not
  // replaced again.
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string announce_bytes(const AnnounceBehaviour& announce, std::string_view url, int port) {
  if (announce.bytes) return *announce.bytes;
  std::string line = announce.line.value_or("Vanto local prototype: {url}");
  replace_all(line, "{url}", url);
  replace_all(line, "{port}", std::to_string(port));
  return line + "\n";
}

}  // namespace stand_in
