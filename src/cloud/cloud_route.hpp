#pragma once

// What the router makes of a request the gate let through, decided before
// any input or output, so that the decision can be checked whole. Pure; any
// thread. The path is the request address's path as the cloud site's address
// reads it (service_path, cloud_paths.hpp; "/" when it has none):
//   1. a forwarded API path, any method: the request goes to the cloud
//      service as the page made it, its address written with that path, so
//      that the path sent is the path matched; but an empty 404, and nothing
//      sent, when a lenient peer could read that path otherwise
//      (lenient_path_reading.hpp);
//   2. any other method than GET: an empty 404;
//   3. a blob image path: its rest after blob_prefix, which needs the
//      requesting web view's address (route_blob_image);
//   4. anything else: the editor's file of that path (editor_file_name.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/scheme.hpp"
#include "support/url/url.hpp"

namespace cloud {

struct RefusedCloudRequest {
  std::uint16_t status;
};

// For send_cloud_request, which puts it under the signed-in site.
struct ServiceCloudRequest {
  framework::SchemeRequest request;
};

struct BlobImageRest {
  std::string rest;
};

struct EditorFileRequest {
  std::string path;
};

using CloudRoute = std::variant<RefusedCloudRequest, ServiceCloudRequest, BlobImageRest, EditorFileRequest>;

CloudRoute route_cloud_request(framework::SchemeRequest request);

// The image request (cloud_paths.hpp) for the project the requesting web
// view shows ("/edit/<uid>" in its address); an empty 404 when it shows
// none or the rest is malformed.
std::variant<RefusedCloudRequest, ServiceCloudRequest> route_blob_image(
    std::string_view rest, const std::optional<support::url::Url>& shown_address);

}  // namespace cloud
