#pragma once

// The scheme's own answers (403, 502, 503) carry a status and nothing else:
// no headers and an empty body, so a page learns nothing beyond the status.

#include "framework/scheme.hpp"

namespace editor_protocol {

inline framework::SchemeResponse bare_status(int status) {
  return {.status = status, .headers = {}, .body = {}};
}

}  // namespace editor_protocol
