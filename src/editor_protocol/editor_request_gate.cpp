#include "editor_protocol/editor_request_gate.hpp"

#include "editor_protocol/editor_origin.hpp"
#include "framework/scheme_request_gate.hpp"

namespace editor_protocol {

bool is_allowed_editor_request(const framework::SchemeRequest& request) {
  return framework::passes_scheme_origin_gate(request, scheme);
}

}  // namespace editor_protocol
