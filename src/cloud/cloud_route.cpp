#include "cloud/cloud_route.hpp"

#include <utility>

#include "cloud/cloud_paths.hpp"

namespace cloud {

CloudRoute route_cloud_request(framework::SchemeRequest request) {
  std::string path;
  if (const auto requested = support::url::Url::parse(request.uri)) path = requested->path();
  if (path.empty()) path = "/";

  if (is_forwarded_api_path(path)) return ServiceCloudRequest{std::move(request)};
  if (request.method != "GET") return RefusedCloudRequest{404};
  if (path.starts_with(blob_prefix)) return BlobImageRest{path.substr(blob_prefix.size())};
  return EditorFileRequest{std::move(path)};
}

std::variant<RefusedCloudRequest, ServiceCloudRequest> route_blob_image(
    std::string_view rest, const std::optional<support::url::Url>& shown_address) {
  auto image = blob_image_request(rest, edit_path_tail(shown_address));
  if (!image) return RefusedCloudRequest{404};
  return ServiceCloudRequest{std::move(*image)};
}

}  // namespace cloud
