/*
 * Runs the framework's shared scheme-origin gate with the editor scheme; accept_editor_request
 * checks the web view's label.
 */
#include "editor_protocol/editor_request_gate.hpp"

#include "framework/scheme_request_gate.hpp"
#include "window_vocabulary/editor_origin.hpp"

namespace editor_protocol {

bool is_allowed_editor_request(const framework::SchemeRequest& request) {
  return framework::passes_scheme_origin_gate(request, window_vocabulary::editor_scheme);
}

}  // namespace editor_protocol
