#pragma once

// The router's reading of request paths. Pure; any thread.
//
// The router reads a request's path as the cloud site's address (https, or
// http on loopback) will once the path is set on it (service_path): there a
// backslash separates segments as "/" does, and "." and ".." segments, plain
// or written with "%2e", are resolved, where the scheme's own address keeps a
// backslash as part of a segment. So "/glyphs", backslash, "..", backslash,
// "account" is "/account" to the service, not a path under "/glyphs". Every
// rule below is matched on that reading, and a forwarded request carries it,
// so the path matched is the path sent.
//
// Forwarded API paths (any method), one row a rule: exactly
// "/desktop/client/fonts" or "/desktop/client/font_ticket", or beginning
// "/fonts/", "/glyphs" (no "/" needed after it), "/designer/" or
// "/api/charsets". No path falls in two rows, and no row's text holds "%"
// or "//", so decoding a path or merging its "//" keeps it in its row. A
// path is forwarded only when a more lenient reader could not read it
// otherwise (lenient_path_reading.hpp, cloud_route.hpp).
//
// Blob images: a path beginning "/rails/active_storage/blobs/" loses that,
// then "redirect/" or else "proxy/" (at most one of them), and the rest must
// be "<signed id>/<file name>", both non-empty, the name holding no further
// "/". It becomes a GET of "/desktop/client/image?uid=…&signed_id=…" of the
// project the requesting web view shows, form-urlencoded; the signed id is
// taken as the path holds it, without percent-decoding, so a "%" in it is
// sent as "%25". The file name and the page's query are not sent.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/scheme.hpp"
#include "support/url/url.hpp"

namespace cloud {

inline constexpr std::string_view blob_prefix = "/rails/active_storage/blobs/";

// `request_path` as an http or https address reads it; "/" for "".
std::string service_path(std::string_view request_path);

// The row of the forwarded API paths that `path` falls in, named by its
// rule's text; none outside them.
std::optional<std::string_view> forwarded_api_row(std::string_view path);

// The text before and after the first "/", which belongs to neither; none
// without a "/".
std::optional<std::pair<std::string_view, std::string_view>> split_at_first_slash(std::string_view text);

bool has_further_slash(std::string_view text);

// All of the path after a leading "/edit/", possibly empty; none without a
// URL or without that beginning.
std::optional<std::string_view> edit_path_tail(const std::optional<support::url::Url>& url);

// The image request for a blob path's rest (after blob_prefix), of the
// project `uid`; none when the rest is malformed or there is no valid uid.
std::optional<framework::SchemeRequest> blob_image_request(std::string_view rest, std::optional<std::string_view> uid);

}  // namespace cloud
