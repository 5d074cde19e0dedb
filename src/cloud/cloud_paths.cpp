/*
 * Reads request paths for the router. service_path normalises a path the way an https address
 * would, and forwarded_api_row matches it against exact and prefix rules. The slash helpers and
 * edit_path_tail split paths apart. blob_image_request combines them to turn a blob path into an
 * image GET that carries the uid and the signed id.
 */
#include "cloud/cloud_paths.hpp"

#include <array>
#include <string>

#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_get_request.hpp"
#include "cloud/cloud_origin.hpp"
#include "support/url/form_urlencoded.hpp"

namespace cloud {

namespace {

constexpr std::array<std::string_view, 2> api_paths = {"/desktop/client/fonts", "/desktop/client/font_ticket"};
constexpr std::array<std::string_view, 4> api_path_beginnings = {"/fonts/", "/glyphs", "/designer/", "/api/charsets"};

}  // namespace

std::string service_path(std::string_view request_path) {
  // Every http and https address reads a path alike; the host is only there
  // to make one.
  static const support::url::Url site_reader = *support::url::Url::parse("https://localhost/");
  // Each call works on a copy, so the shared static never changes; setting the path and reading it
  // back gives the normalised form, e.g. "/glyphs/../account" becomes "/account".
  support::url::Url target = site_reader;
  target.set_path(request_path);
  return std::string(target.path());
}

std::optional<std::string_view> forwarded_api_row(std::string_view path) {
  // Exact rows are tried first, then beginnings; the first match names the row.
  for (const std::string_view exact : api_paths)
    if (path == exact) return exact;
  for (const std::string_view beginning : api_path_beginnings)
    if (path.starts_with(beginning)) return beginning;
  return std::nullopt;
}

std::optional<std::pair<std::string_view, std::string_view>> split_at_first_slash(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, slash), text.substr(slash + 1)};
}

bool has_further_slash(std::string_view text) { return text.find('/') != std::string_view::npos; }

std::optional<std::string_view> edit_path_tail(const std::optional<support::url::Url>& url) {
  constexpr std::string_view edit = "/edit/";
  if (!url || !url->path().starts_with(edit)) return std::nullopt;
  return url->path().substr(edit.size());
}

std::optional<framework::SchemeRequest> blob_image_request(std::string_view rest, std::optional<std::string_view> uid) {
  if (rest.starts_with("redirect/")) {
    // 9 and 6 are the lengths of "redirect/" and "proxy/"; the else-if strips at most one of them.
    rest.remove_prefix(9);
  } else if (rest.starts_with("proxy/")) {
    rest.remove_prefix(6);
  }
  if (!uid || !is_valid_project_uid(*uid)) return std::nullopt;
  const auto parts = split_at_first_slash(rest);
  if (!parts) return std::nullopt;
  const auto [signed_id, file_name] = *parts;
  // E.g. the rest "abc123/photo.png" gives signed id "abc123" and name "photo.png"; "abc/x/y.png"
  // fails because its name holds another "/".
  if (signed_id.empty() || file_name.empty() || has_further_slash(file_name)) return std::nullopt;
  const std::string query =
      support::url::form_urlencoded({{"uid", std::string(*uid)}, {"signed_id", std::string(signed_id)}});
  return cloud_get_request(std::string(image_path) + "?" + query);
}

}  // namespace cloud
