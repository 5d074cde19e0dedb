/*
 * Turns a request the gate let through into one of four routes without any input or output. It
 * also turns a blob image's rest, together with the requesting web view's address, into a service
 * request or a refusal.
 */
#include "cloud/cloud_route.hpp"

#include <utility>

#include "cloud/cloud_origin.hpp"
#include "cloud/cloud_paths.hpp"
#include "cloud/lenient_path_reading.hpp"

namespace cloud {

CloudRoute route_cloud_request(framework::SchemeRequest request) {
  const auto requested = support::url::Url::parse(request.uri);
  const std::string path = service_path(requested ? requested->path() : std::string_view());
  // An address that does not parse gets no row, so it goes on to the method check with the path
  // service_path makes of an empty one.
  const auto row = requested ? forwarded_api_row(path) : std::nullopt;

  if (row && !read_alike_by_lenient_peers(path)) return RefusedCloudRequest{404};
  if (row) {
    // Written again with the path as matched: the exchange puts exactly this
    // path on the site's address.
    std::string uri = std::string(custom_scheme_origin) + path;
    // Only the rewritten path and any query are kept, so nothing else of the page's address
    // reaches the service.
    if (const auto query = requested->query()) uri += "?" + std::string(*query);
    request.uri = std::move(uri);
    return ServiceCloudRequest{std::move(request)};
  }
  if (request.method != "GET") return RefusedCloudRequest{404};
  if (path.starts_with(blob_prefix)) return BlobImageRest{path.substr(blob_prefix.size())};
  return EditorFileRequest{path};
}

std::variant<RefusedCloudRequest, ServiceCloudRequest> route_blob_image(
    std::string_view rest, const std::optional<support::url::Url>& shown_address) {
  auto image = blob_image_request(rest, edit_path_tail(shown_address));
  if (!image) return RefusedCloudRequest{404};
  return ServiceCloudRequest{std::move(*image)};
}

}  // namespace cloud
