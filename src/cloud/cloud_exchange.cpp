/*
 * Builds the request sent to the cloud service from a page's scheme request, and screens the
 * service's answer before a page sees it. outgoing_cloud_request copies the site address, swaps in
 * the request's path and query, and rebuilds the headers. screened_answer uses usable_content_type
 * and media_type_of to decide whether an answer passes with fixed headers or turns into a bare
 * status.
 */
#include "cloud/cloud_exchange.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cloud/bearer_credential.hpp"
#include "framework/scheme.hpp"

namespace cloud {

namespace {

// Only these page headers go on, in this order, each once with its first value; every other header
// the page sent is dropped.
constexpr std::array<std::string_view, 5> forwarded_headers = {"content-type", "x-vanto-drafts", "x-window-id",
                                                               "x-component-schema-version", "if-match"};
// Compared with the media type alone, so a parameter such as "; charset=…" does not stop an image
// type from matching.
constexpr std::array<std::string_view, 4> image_media_types = {"image/png", "image/gif", "image/jpeg", "image/webp"};
constexpr std::array<std::string_view, 3> accepted_prefixes = {"application/json", "application/octet-stream",
                                                               "image/png"};
constexpr std::string_view default_content_type = "application/json";

bool is_image_media_type(std::string_view content_type) {
  return std::ranges::find(image_media_types, media_type_of(content_type)) != image_media_types.end();
}

bool has_accepted_prefix(std::string_view content_type) {
  return std::ranges::any_of(accepted_prefixes,
                             [content_type](std::string_view prefix) { return content_type.starts_with(prefix); });
}

}  // namespace

std::string usable_content_type(const std::vector<support::http::Header>& headers) {
  const auto* header = support::http::first_named_header(headers, "content-type");
  // Bytes 0x20 to 0x7e and tab only; one control or non-ASCII byte makes the whole header count as
  // absent.
  const auto visible_or_tab = [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); };
  if (header == nullptr || !std::ranges::all_of(header->value, visible_or_tab)) return {};
  return header->value;
}

// With no ";", find gives npos and substr keeps the whole text: "image/png; q=1" becomes
// "image/png", and "image/png" stays as it is.
std::string_view media_type_of(std::string_view content_type) { return content_type.substr(0, content_type.find(';')); }

support::Result<support::http::Request> outgoing_cloud_request(const support::url::Url& site, std::string_view token,
                                                               framework::SchemeRequest request) {
  TRY_ASSIGN(const auto requested, support::url::Url::parse(request.uri));
  support::url::Url target = site;
  target.set_path(requested.path());
  // What a caller matched its rules on is what goes, or nothing does.
  if (target.path() != requested.path()) return support::fail(site_reads_path_otherwise_text);
  // The request's query replaces whatever query the site address held, so the site's own query
  // never reaches the service.
  target.set_query(requested.query());

  std::vector<support::http::Header> headers;
  headers.push_back({"authorization", bearer_credential(token)});
  headers.push_back({"accept", "application/json"});
  for (const std::string_view name : forwarded_headers) {
    if (const auto* header = support::http::first_named_header(request.headers, name))
      headers.push_back({std::string(name), header->value});
  }
  return support::http::Request{.method = std::move(request.method),
                                .url = target.href(),
                                .headers = std::move(headers),
                                .body = std::move(request.body)};
}

framework::SchemeResponse screened_answer(bool image_request, support::http::Response answer) {
  const int status = answer.status;
  const bool success = status >= 200 && status <= 299;
  std::string content_type = usable_content_type(answer.headers);
  // Applies the rules in order and returns at the first that decides; a non-image, non-empty type
  // that matches no prefix ends in false.
  const bool passes = [&] {
    if (image_request && success && !is_image_media_type(content_type)) return false;
    if (status >= 300 && status <= 399) return false;
    if (image_request || content_type.empty() || has_accepted_prefix(content_type)) return true;
    return false;
  }();
  if (!passes) {
    const bool redirect = status >= 300 && status <= 399;
    // A blocked 2xx or 3xx becomes 502, while a blocked 4xx or 5xx keeps its code: a 404 with
    // "text/html" comes back as a bare 404.
    return framework::status_only(static_cast<std::uint16_t>(success || redirect ? 502 : status));
  }
  // Only a passed answer reaches this step, so an answer with no usable type is labelled JSON, and
  // nosniff holds the browser to that label.
  if (content_type.empty()) content_type = default_content_type;
  return {.status = status,
          .headers = {{"content-type", std::move(content_type)},
                      {"cache-control", "no-store"},
                      {"x-content-type-options", "nosniff"}},
          .body = std::move(answer.body)};
}

}  // namespace cloud
