#pragma once

// The cloud scheme's own answers (401, 403, 404, 500, 502, 503) are a bare
// status: no headers and an empty body, so a page learns nothing beyond it.

#include <cstdint>

#include "framework/scheme.hpp"

namespace cloud {

inline framework::SchemeResponse empty_response(std::uint16_t status) {
  return {.status = status, .headers = {}, .body = {}};
}

}  // namespace cloud
