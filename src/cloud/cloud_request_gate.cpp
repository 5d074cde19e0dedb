/*
 * Passes a request only when the requester's label is a cloud label and the request clears the
 * scheme's origin gate; the label is checked first.
 */
#include "cloud/cloud_request_gate.hpp"

#include "cloud/cloud_origin.hpp"
#include "framework/scheme_request_gate.hpp"
#include "window_vocabulary/labels.hpp"

namespace cloud {

bool is_allowed_cloud_request(const framework::Label& requester, const framework::SchemeRequest& request) {
  return window_vocabulary::is_cloud_label(requester) && framework::passes_scheme_origin_gate(request, scheme);
}

}  // namespace cloud
