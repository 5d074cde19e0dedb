#include "cloud/cloud_scheme.hpp"

#include <string_view>
#include <utility>

#include "cloud/cloud_router.hpp"
#include "cloud/empty_response.hpp"
#include "project_windows/labels.hpp"

namespace cloud {

namespace {

constexpr std::string_view origin_header = "origin";
constexpr std::string_view loopback_form_origin = "http://vanto-cloud.localhost";

}  // namespace

bool is_allowed_cloud_request(const framework::SchemeRequest& request) {
  const auto url = support::url::Url::parse(request.uri);
  if (!url || !is_cloud_origin_url(*url)) return false;
  for (const auto& header : request.headers) {
    if (!support::http::same_header_name(header.name, origin_header)) continue;
    // Only the first counts, byte for byte: nothing trimmed, no case folded.
    return header.value == custom_scheme_origin || header.value == loopback_form_origin;
  }
  return true;
}

void accept_cloud_request(const std::shared_ptr<support::http::Client>& transport, const framework::App& app,
                          const framework::Label& webview, framework::SchemeRequest request,
                          framework::SchemeResponder responder) {
  if (!project_windows::is_cloud_label(webview) || !is_allowed_cloud_request(request)) {
    responder.respond(empty_response(403));
    return;
  }
  (void)app.runtime().spawn(handle_cloud_request(std::move(request), app, webview, transport, std::move(responder)));
}

}  // namespace cloud
