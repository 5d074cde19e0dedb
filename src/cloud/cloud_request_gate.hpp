#pragma once

// The cloud scheme's gate (cloud_scheme.hpp acts on it): a request passes
// when the requester is a cloud web view ("cloud-…"), the request's address
// belongs to the cloud origin (is_cloud_origin_url) and its first "origin"
// header, the name in any letter case, when it has one, is byte for byte
// "vanto-cloud://localhost" or "http://vanto-cloud.localhost". An address
// that does not parse does not pass. Pure; any thread.

#include "framework/labels.hpp"
#include "framework/scheme.hpp"

namespace cloud {

bool is_allowed_cloud_request(const framework::Label& requester, const framework::SchemeRequest& request);

}  // namespace cloud
