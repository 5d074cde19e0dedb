#include "editor_protocol/relay_exchange.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace editor_protocol {

namespace {

constexpr std::array<std::string_view, 4> request_headers_passed = {"accept", "content-type", "if-match",
                                                                    "x-vanto-request-id"};
constexpr std::array<std::string_view, 5> response_headers_passed = {"content-type", "cache-control", "etag",
                                                                     "content-disposition", "x-content-type-options"};

// The runtime's scheme, host and port, and nothing else of its address: its
// user name and password would go out as an Authorization header the page
// never sent, and behind its fragment every query would be lost.
support::Result<support::url::Url> runtime_root(const support::url::Url& runtime) {
  std::string root(runtime.scheme());
  root += "://";
  root += runtime.host().value_or("");
  if (const auto port = runtime.port()) root += ":" + std::to_string(*port);
  root += '/';
  return support::url::Url::parse(root);
}

}  // namespace

support::Result<support::http::Request> relayed_request(const support::url::Url& runtime,
                                                        framework::SchemeRequest request) {
  TRY_ASSIGN(const auto requested, support::url::Url::parse(request.uri));
  TRY_ASSIGN(auto target, runtime_root(runtime));
  target.set_path(requested.path().empty() ? std::string_view("/") : requested.path());
  // Appended as it is, after the path (the target has no fragment): the
  // query setter would escape it again by the rules of http addresses, which
  // differ from the editor scheme's.
  std::string url = target.href();
  if (const auto query = requested.query()) {
    url += '?';
    url += *query;
  }

  std::vector<support::http::Header> headers;
  for (const std::string_view name : request_headers_passed) {
    if (const auto* header = support::http::first_named_header(request.headers, name))
      headers.push_back({std::string(name), header->value});
  }
  return support::http::Request{.method = std::move(request.method),
                                .url = std::move(url),
                                .headers = std::move(headers),
                                .body = std::move(request.body)};
}

framework::SchemeResponse page_answer(support::http::Response response) {
  std::vector<support::http::Header> headers;
  for (const std::string_view name : response_headers_passed) {
    if (const auto* header = support::http::first_named_header(response.headers, name))
      headers.push_back({std::string(name), header->value});
  }
  return {.status = response.status, .headers = std::move(headers), .body = std::move(response.body)};
}

}  // namespace editor_protocol
