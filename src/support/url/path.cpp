/*
 * Implements the dot-segment and Windows drive-letter tests on serialised path text, and
 * shorten_path, which removes the last "/segment" of a UrlRecord's path. Case-insensitive matches
 * use an ASCII-only lower-casing, so "%2E" and "%2e" match alike whatever the locale. shorten_path
 * uses first_path_segment and is_normalized_windows_drive_letter to decide whether a file URL's
 * lone segment is a drive letter it must keep.
 */
#include "support/url/path.hpp"

#include <cstddef>
#include <string>

namespace support::url::detail {

namespace {

// Only 'A' to 'Z' change; every other byte, non-ASCII included, passes through as it is.
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool is_single_dot_segment(std::string_view segment) { return segment == "." || equals_ignoring_case(segment, "%2e"); }

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") || equals_ignoring_case(segment, "%2e.") ||
         equals_ignoring_case(segment, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // "C:/x", "C:?q" and "C:" qualify, while "C:x" and "Cx/" do not.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

std::string_view first_path_segment(std::string_view path) {
  if (path.empty()) return {};
  // The search starts at index 1 to skip the leading '/'. For "/a/b" it finds 2, and substr(1, 1)
  // is "a". For "/" nothing is found, and substr(1) is "".
  const std::size_t second_slash = path.find('/', 1);
  return path.substr(1, second_slash == std::string_view::npos ? std::string_view::npos : second_slash - 1);
}

void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.find('/', 1) == std::string::npos &&
      is_normalized_windows_drive_letter(first_path_segment(url.path))) {
    return;
  }
  const std::size_t last_slash = url.path.rfind('/');
  // Erasing from the last slash turns "/a/b" into "/a" and "/a" into "", and leaves "" unchanged.
  if (last_slash != std::string::npos) url.path.erase(last_slash);
}

}  // namespace support::url::detail
