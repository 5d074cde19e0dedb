#pragma once

// Checking a minisign signature over a file without copying the file into
// memory, so that checking an installer costs the same little memory
// whatever its size.

#include "framework/updater/minisign.hpp"
#include "support/result.hpp"

namespace framework::updater {

// BLOCKING. verify_minisign over the whole regular file open for reading at
// `fd`, from its first byte whatever the descriptor's offset; the offset is
// left as it was. Same errors, and "The signed file could not be read: ..."
// when reading fails.
support::Status verify_minisign_file(int fd, const MinisignSignature& signature, const MinisignPublicKey& key);

}  // namespace framework::updater
