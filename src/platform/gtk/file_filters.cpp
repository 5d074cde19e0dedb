/*
 * Builds a glob in which each letter becomes a bracketed lower/upper pair, so that GTK matches the
 * extension in either case.
 */
#include "platform/gtk/file_filters.hpp"

#include "support/text/ascii.hpp"

namespace platform::gtk {

std::string extension_pattern(const std::string& extension) {
  // An empty extension or "*" matches every file.
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = support::text::to_ascii_lower(c);
    if (lower >= 'a' && lower <= 'z') {
      pattern += '[';
      pattern += lower;
      pattern += static_cast<char>(lower - 'a' + 'A');
      pattern += ']';
    } else {
      // Other characters are copied unchanged: "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace platform::gtk
