/*
 * Serves a file of the editor folder for a request path. The name check picks the file and its
 * type, and the file is read whole. Only the editor page is decoded, filled with the cable address
 * and given a policy that also allows its origin. Every 200 carries the same three headers.
 */
#include "cloud/editor_asset.hpp"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "cloud/editor_file_name.hpp"
#include "framework/scheme.hpp"
#include "support/text/utf8.hpp"

namespace cloud {

namespace {

// Matches only an empty content attribute, so a filled one is left alone.
constexpr std::string_view cable_marker = R"(name="desktop-cable-url" content="")";

std::optional<std::string> read_whole(const std::filesystem::path& file) {
  // A folder, a device or a FIFO is no file of the editor's.
  std::error_code unknown;
  // A missing file, or a failing status check reported through the error code, also counts as not
  // regular here.
  if (!std::filesystem::is_regular_file(file, unknown)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error partway through drops the bytes rather than serving part of the file.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string filled_page(std::string_view bytes, const support::url::Url& cable) {
  std::string page = support::text::decode_lossy(bytes);
  const std::string filled = R"(name="desktop-cable-url" content=")" + cable.href() + "\"";
  // The search resumes past the inserted text, so neither the marker-like start of it nor the
  // cable address is matched again.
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
  const auto name = editor_file_name(path);
  if (!name) return framework::status_only(404);
  auto bytes = read_whole(folder / name->relative);
  if (!bytes) return framework::status_only(404);

  std::string connect_sources = "'self'";
  std::string body;
  if (name->relative == editor_page_file) {
    // Checked after the read, so a missing page is a 404 before a missing cable would be a 401.
    if (!cable) return framework::status_only(401);
    connect_sources += ' ';
    connect_sources += cable->origin();
    body = filled_page(*bytes, *cable);
  } else {
    body = std::move(*bytes);
  }
  return {.status = 200,
          .headers = {{"Content-Type", std::string(name->content_type)},
                      {"Content-Security-Policy", editor_policy(connect_sources)},
                      {"X-Content-Type-Options", "nosniff"}},
          .body = std::move(body)};
}

}  // namespace cloud
