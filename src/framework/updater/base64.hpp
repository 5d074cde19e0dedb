#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace framework::updater {

// Standard base64 with padding (RFC 4648, section 4), as minisign and the
// update settings write it. Blanks and line breaks around the text are
// allowed; inside it nothing but base64 is. The error is a short reason
// for the caller to put into its own sentence.
support::Result<std::string> decode_base64(std::string_view text);

}  // namespace framework::updater
