#pragma once

// The version an installer's signature vouches for. The trusted comment of
// the signature is a list of key:value entries separated by spaces or tabs
// ("timestamp:1767225600 file:vanto-installer.run version:0.1.39"), and
// names the version in exactly one entry "version:<version text>", written
// as the update manifest writes it. Because the trusted comment is covered
// by the signature, a server cannot offer an old signed installer as a
// newer version.

#include <string_view>

#include "support/result.hpp"

namespace framework::updater {

// Ok when the comment's one version entry is exactly `announced_version`.
support::Status check_signed_version(std::string_view trusted_comment, std::string_view announced_version);

}  // namespace framework::updater
