#pragma once

// Rules for the segments of a hierarchical path, on the serialised path of
// a UrlRecord ("/a/b"): dot segments and Windows drive letters.

#include <string_view>

#include "support/url/record.hpp"

namespace support::url::detail {

// "." or "%2e" in any case.
bool is_single_dot_segment(std::string_view segment);
// "..", ".%2e", "%2e." or "%2e%2e" in any case.
bool is_double_dot_segment(std::string_view segment);

// "C:" or "C|"; the normalized form allows only ':'.
bool is_windows_drive_letter(std::string_view text);
bool is_normalized_windows_drive_letter(std::string_view text);
// A drive letter alone or followed by '/', '\', '?' or '#'.
bool starts_with_windows_drive_letter(std::string_view text);

// "a" for "/a/b", "" for "" and "/".
std::string_view first_path_segment(std::string_view path);

// Drops the last segment, as ".." does. A file URL never loses its drive
// letter this way.
void shorten_path(UrlRecord& url);

}  // namespace support::url::detail
