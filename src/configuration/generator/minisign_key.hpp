#pragma once

// The update-signature key as the configuration holds it: the base64 text of
// a minisign public-key file.

#include <string>

#include "support/result.hpp"

namespace configuration::generator {

// Checks that the text decodes to a minisign public-key file: a comment line,
// then a line of base64 that decodes to the 2-byte algorithm id "Ed", the
// 8-byte key id and the 32-byte Ed25519 key, each line ended by a newline.
support::Status check_minisign_public_key(const std::string& text);

}  // namespace configuration::generator
