#pragma once

// The address and origin part of the editor scheme's gate (editor_scheme.hpp
// adds the requester's label): a request passes when its address belongs to
// the editor origin (is_editor_origin_url) and its first "origin" header, the
// name in any letter case, when it has one, is byte for byte
// "vanto-editor://localhost" or "http://vanto-editor.localhost". An address
// that does not parse does not pass. Pure; any thread.

#include "framework/scheme.hpp"

namespace editor_protocol {

bool is_allowed_editor_request(const framework::SchemeRequest& request);

}  // namespace editor_protocol
