/*
 * Turns a request path into a folder-relative file name and content type, or none. An edit path
 * with a valid uid becomes the editor page, and any other path loses its leading slashes. Every
 * segment must then pass the byte rule, and the extension must be in the table.
 */
#include "cloud/editor_file_name.hpp"

#include <array>
#include <utility>

#include "cloud/cloud_origin.hpp"

namespace cloud {

namespace {

struct ContentType {
  std::string_view extension;
  std::string_view value;
};

constexpr std::array<ContentType, 5> content_types = {{
    {"js", "text/javascript"},
    {"css", "text/css"},
    {"otf", "font/otf"},
    {"html", "text/html; charset=utf-8"},
    {"wasm", "application/wasm"},
}};

bool is_segment_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool is_allowed_segment(std::string_view segment) {
  // An empty segment refuses "a//b", a trailing "/", and the empty name that relative_file makes
  // of "/" or "///".
  if (segment.empty() || segment.front() == '.') return false;
  for (const char c : segment)
    if (!is_segment_byte(c)) return false;
  return true;
}

bool follows_segment_rule(std::string_view relative) {
  while (true) {
    const auto slash = relative.find('/');
    if (!is_allowed_segment(relative.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    relative.remove_prefix(slash + 1);
  }
}

std::string relative_file(std::string_view path) {
  constexpr std::string_view edit = "/edit/";
  // "/edit/" followed by an invalid uid is not the page; it goes on as the ordinary name
  // "edit/<rest>", which then needs an allowed extension.
  if (path.starts_with(edit) && is_valid_project_uid(path.substr(edit.size()))) return std::string(editor_page_file);
  const auto first_kept = path.find_first_not_of('/');
  return first_kept == std::string_view::npos ? std::string() : std::string(path.substr(first_kept));
}

std::optional<std::string_view> content_type_of(std::string_view relative) {
  const auto dot = relative.rfind('.');
  // The last dot anywhere in the name counts, so "dir.x/file" gives the extension "x/file", which
  // matches no table entry.
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = relative.substr(dot + 1);
  for (const auto& type : content_types)
    if (type.extension == extension) return type.value;
  return std::nullopt;
}

}  // namespace

std::optional<EditorFileName> editor_file_name(std::string_view path) {
  std::string relative = relative_file(path);
  if (!follows_segment_rule(relative)) return std::nullopt;
  const auto content_type = content_type_of(relative);
  if (!content_type) return std::nullopt;
  return EditorFileName{std::move(relative), *content_type};
}

}  // namespace cloud
