#include "cloud/editor_asset.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "cloud/cloud_origin.hpp"
#include "cloud/empty_response.hpp"
#include "support/text/utf8.hpp"

namespace cloud {

namespace {

constexpr std::string_view editor_page = "index.html";
constexpr std::string_view cable_marker = R"(name="desktop-cable-url" content="")";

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
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool is_allowed_segment(std::string_view segment) {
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
  if (path.starts_with(edit) && is_valid_project_uid(path.substr(edit.size()))) return std::string(editor_page);
  const auto first_kept = path.find_first_not_of('/');
  return first_kept == std::string_view::npos ? std::string() : std::string(path.substr(first_kept));
}

std::optional<std::string_view> content_type_of(std::string_view relative) {
  const auto dot = relative.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = relative.substr(dot + 1);
  for (const auto& type : content_types)
    if (type.extension == extension) return type.value;
  return std::nullopt;
}

std::optional<std::string> read_whole(const std::filesystem::path& file) {
  // A folder, a device or a FIFO is no file of the editor's.
  std::error_code unknown;
  if (!std::filesystem::is_regular_file(file, unknown)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string filled_page(std::string_view bytes, const support::url::Url& cable) {
  std::string page = support::text::decode_lossy(bytes);
  const std::string filled = R"(name="desktop-cable-url" content=")" + cable.href() + "\"";
  for (auto at = page.find(cable_marker); at != std::string::npos; at = page.find(cable_marker, at + filled.size()))
    page.replace(at, cable_marker.size(), filled);
  return page;
}

}  // namespace

std::string editor_policy(std::string_view connect_sources) {
  std::string policy = "default-src 'self'; connect-src ";
  policy += connect_sources;
  policy +=
      "; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self' "
      "blob: data:; frame-src 'none'; form-action 'none'; base-uri 'none'";
  return policy;
}

framework::SchemeResponse serve_editor_asset(const std::filesystem::path& folder, std::string_view path,
                                             const std::optional<support::url::Url>& cable) {
  const std::string relative = relative_file(path);
  if (!follows_segment_rule(relative)) return empty_response(404);
  const auto content_type = content_type_of(relative);
  if (!content_type) return empty_response(404);
  auto bytes = read_whole(folder / relative);
  if (!bytes) return empty_response(404);

  std::string connect_sources = "'self'";
  std::string body;
  if (relative == editor_page) {
    if (!cable) return empty_response(401);
    connect_sources += ' ';
    connect_sources += cable->origin();
    body = filled_page(*bytes, *cable);
  } else {
    body = std::move(*bytes);
  }
  return {.status = 200,
          .headers = {{"Content-Type", std::string(*content_type)},
                      {"Content-Security-Policy", editor_policy(connect_sources)},
                      {"X-Content-Type-Options", "nosniff"}},
          .body = std::move(body)};
}

}  // namespace cloud
